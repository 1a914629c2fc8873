#include <gtest/gtest.h>

#if VELMAR_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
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
    return RUN_ALL_TESTS();
}
