#pragma once

#include <optional>
#include <string>

#include <QCommandLineParser>
#include <QCoreApplication>

namespace v_gui
{

// vellacor [--help] [--version] [FILE]
class editor_command_line
{
  public:
    editor_command_line();

    // Before the application object exists: answers --help and --version and
    // exits, so that neither needs a display. Anything else (Qt's own options
    // among it) waits for file().
    void answer_help_and_version(int &argc, char **argv);

    // Once the application has taken its own options: the FILE given, if any.
    // Exits with a message on an unknown option or more than one FILE.
    std::optional<std::string> file(const QCoreApplication &app);

  private:
    QCommandLineParser parser_;
};

} // namespace v_gui
