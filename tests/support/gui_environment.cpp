#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{

// One application object for the whole test program, on the offscreen
// platform unless another one was asked for.
class gui_environment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings go to a folder of this process, never the user's own, and
        // test programs running side by side do not see each other's.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings_.string()));
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete app_;
        std::filesystem::remove_all(settings_);
    }

  private:
    const std::filesystem::path settings_ =
        std::filesystem::temp_directory_path() / ("vellacor-test-settings-" + std::to_string(::getpid()));
    int argc_ = 1;
    char name_[16] = "test_shell";
    char *argv_[2] = {name_, nullptr};
    QApplication *app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new gui_environment);

} // namespace

#if defined(__SANITIZE_THREAD__)
// Qt and GLib, whose event loop and allocator Qt's threads use, are not built
// with ThreadSanitizer: their own worker threads (image conversion, text
// layout, file dialogs' folder readers) synchronise in ways the sanitizer
// cannot see, so their allocations are left out. Races in our code are still
// reported.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
#endif
