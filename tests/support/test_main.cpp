#include <gtest/gtest.h>

#if VELMAR_TEST_GUI
#include "restored_application_look.h"

#include <QApplication>

#include <memory>
using TestApplication = QApplication;

namespace {

// Every test finds the application's look as the program started with it: a theme switcher sets
// the palette and style sheet for the whole application and leaves them when it goes, which
// would otherwise decide how the next test's widgets are drawn.
class LookPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        _look = std::make_unique<velmar::test::RestoredApplicationLook>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { _look.reset(); }

    std::unique_ptr<velmar::test::RestoredApplicationLook> _look;
};

} // namespace
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// The main of every test program: one with widget tests runs a QApplication on the offscreen
// platform (unless the environment names another), the others a QCoreApplication.
int main(int argc, char* argv[]) {
    if (VELMAR_TEST_GUI && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication application(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("velmar-tests"));
    ::testing::InitGoogleTest(&argc, argv);
#if VELMAR_TEST_GUI
    ::testing::UnitTest::GetInstance()->listeners().Append(new LookPerTest);
#endif
    return RUN_ALL_TESTS();
}
