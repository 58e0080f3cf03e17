#pragma once
// Initialisation of a fresh store on the program's first start.

#include <QString>
#include <functional>

namespace radio {

class SettingsStore;

struct FirstRunPrompts {
    // Shows the first-start question; true only for the answer Yes.
    std::function<bool(const QString& title, const QString& text)> askYesNo;
    // Shows the confirmation after the defaults were written.
    std::function<void(const QString& title, const QString& text)> inform;
};

enum class FirstRunResult { Continue, EndProgram };

inline const QString kFirstRunQuestion = QStringLiteral(
    "Вы запустили программу Telvaro v1.0 в первый раз. Для нормальной работы программе нужно "
    "внести изменения в системный реестр. Продолжить?");
inline const QString kFirstRunDone = QStringLiteral("Изменения были внесены успешно!");
inline const QString kWarningTitle = QStringLiteral("Предупреждение!");
inline const QString kMessageTitle = QStringLiteral("Сообщение");

// Asks and writes the defaults when "NEW" is absent (all in one write, and
// the confirmation only when it succeeded), then (on every start) writes
// "LOCK" = "1". A store whose file could not be read is never taken
// for a fresh one: nothing is asked and no default is written over it.
FirstRunResult FirstRunSetup(SettingsStore& store, const FirstRunPrompts& prompts);

} // namespace radio
