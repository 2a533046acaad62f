#include <QApplication>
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
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override { delete app_; }

  private:
    int argc_ = 1;
    char name_[16] = "test_shell";
    char *argv_[2] = {name_, nullptr};
    QApplication *app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new gui_environment);

} // namespace
