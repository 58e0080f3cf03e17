// Test entry point for tests that need Qt's event loop but no widgets
// (timers, the sound input's signals, QProcess, temporary files).
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
