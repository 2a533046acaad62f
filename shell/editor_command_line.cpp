/*
 * Reads the command line in two passes over one parser: first with a temporary core application,
 * answering only help and version, then with the real one, where errors end the program and at
 * most one file name comes back.
 */
#include "shell/editor_command_line.h"

#include <QFile>
#include <QStringList>

namespace v_gui
{

editor_command_line::editor_command_line()
{
    parser_.setApplicationDescription(
        "vellacor, an interactive landscape editor.\n\n"
        "FILE is opened as the terrain: a heightmap file, or another tool's heightmap by its\n"
        "extension (.png 16-bit grey, .r16, .r32 or .pgm). A terrainscript file (.ts) is run\n"
        "in the console instead. A file that cannot be read is reported in the console.");
    parser_.addHelpOption();
    parser_.addVersionOption();
    parser_.addPositionalArgument("FILE", "a heightmap, exchange or terrainscript file", "[FILE]");
}

void editor_command_line::answer_help_and_version(int &argc, char **argv)
{
    // A core application of its own, gone before the real one: the usage line
    // names the program, and no window system is asked for.
    QCoreApplication probe(argc, argv);
    // parse() only records errors where process() would exit, so options meant for the real
    // application, such as Qt's own, get past this point.
    parser_.parse(probe.arguments());
    if (parser_.isSet("help"))
        parser_.showHelp(0);
    if (parser_.isSet("version"))
        parser_.showVersion();
}

std::optional<std::string> editor_command_line::file(const QCoreApplication &app)
{
    parser_.process(app);
    const QStringList files = parser_.positionalArguments();
    if (files.size() > 1) {
        qCritical("vellacor: give at most one FILE");
        parser_.showHelp(1);
    }
    if (files.isEmpty())
        return std::nullopt;
    // encodeName gives the local 8-bit form used for file names, where QString::toStdString would
    // give UTF-8.
    return QFile::encodeName(files.front()).toStdString();
}

} // namespace v_gui
