#include <memory>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/status_sink.h"
#include "shell/be_window.h"
#include "shell/editor_command_line.h"
#include "shell/startup_file.h"
#include "shell/status_window.h"
#include "shell/vellacor_app.h"
#include "shell/window_placement.h"
#include "toolbar/toolbar_win.h"

int main(int argc, char **argv)
{
    platform::report_file_size_limit_as_error();
    QCoreApplication::setApplicationName("vellacor");
    QCoreApplication::setApplicationVersion(VELLACOR_VERSION);
    v_gui::editor_command_line command_line;
    command_line.answer_help_and_version(argc, argv);

    vellacorApp app(argc, argv);
    const std::optional<std::string> file = command_line.file(app);

    // The editor window builds the terrain view and with it every tool.
    auto editor = std::make_unique<v_gui::beWindow>(platform::rect{50, 50, 600, 400}, "vellacor");
    app.main_window = editor.get();
    // After the editor window: the palette's rows read the tools' values.
    QWidget *palette = v_gui::create_tool_palette(editor->scripts(), editor.get());
    editor->placeOnScreen();
    editor->show();
    app.setPalette(palette);

    auto status = std::make_unique<statusWin>(platform::rect{400, 50, 600, 75}, "status-window");
    initStatusWindow(status.get());
    status->setCancelHandler([&editor] { editor->cancelRun(); });
    status->show();
    v_gui::place_status_window(*status, status->cancel_button->sizeHint().width(), *editor);
    // The keyboard's shortcuts (Esc among them) belong to the active window,
    // which a bare window system does not choose by itself.
    editor->activateWindow();

    if (file)
        v_gui::start_with_file(*editor, *file);

    app.exec();
    status->hide();
    // Runs and the script thread end before the status window they post to.
    editor.reset();
    return 0;
}
