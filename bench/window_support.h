#pragma once
// What the benchmarks of the real windows share: a toolkit that answers every
// message box at once, and a wait that keeps the event loop running.

#include "mainwin/toolkit.h"

#include <QEventLoop>
#include <QTimer>

namespace bench {

class SilentToolkit : public mainwin::Toolkit {
public:
    bool ShowMessage(QWidget*, const QString&, const QString&, mainwin::MessageIcon, mainwin::MessageButtons) override
    {
        return true;
    }
    void EndProgram() override {}
};

// Runs the event loop for `ms` milliseconds.
inline void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
