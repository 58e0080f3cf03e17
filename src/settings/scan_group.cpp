#include "scan_group.h"

#include "mainwin/limited_edit.h"
#include "mainwin/toolkit.h"
#include "store/settings_store.h"
#include "store/store_names.h"

#include <QLabel>
#include <QLineEdit>

namespace settings {

using mainwin::PlaceFU;

namespace {

const std::array<QString, 4>& Keys()
{
    static const std::array<QString, 4> keys{radio::kScanPriorityChannel, radio::kScanPriorityInterval,
                                             radio::kScanPrioritySettle, radio::kScanResumeDelay};
    return keys;
}

} // namespace

ScanGroup::ScanGroup(radio::SettingsStore& store)
    : QGroupBox(QStringLiteral("Сканирование: приоритет и задержка")), store_(store)
{
    setObjectName(QStringLiteral("FrameScanExtras"));
    resize(mainwin::Px(5800), mainwin::Px(2250));
    const struct {
        const char* name;
        QString caption;
        QString placeholder;
    } rows[] = {
        {"ScanPriorityChannel", QStringLiteral("Приоритетный канал (1-10):"), QStringLiteral("нет")},
        {"ScanPriorityInterval", QStringLiteral("Просматривать его каждые, с:"), QStringLiteral("2")},
        {"ScanPrioritySettle", QStringLiteral("Ждать сигнала на нём, мс:"), QStringLiteral("50")},
        {"ScanResumeDelay", QStringLiteral("Задержка после сигнала, мс:"), QStringLiteral("0")},
    };
    std::array<QLineEdit*, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(rows[i].caption, this);
        label->setObjectName(QString::fromLatin1(rows[i].name) + QStringLiteral("Label"));
        PlaceFU(label, 120, 330 + i * 450, 4200, 300);
        auto* edit = new mainwin::LimitedEdit(this, 10);
        edit->setObjectName(QString::fromLatin1(rows[i].name));
        edit->setPlaceholderText(rows[i].placeholder);
        PlaceFU(edit, 4380, 315 + i * 450, 1200, 330);
        edits[std::size_t(i)] = edit;
    }
    PriorityChannel = edits[0];
    PriorityInterval = edits[1];
    PrioritySettle = edits[2];
    ResumeDelay = edits[3];
}

radio::ScanFieldTexts ScanGroup::Texts() const
{
    return {PriorityChannel->text(), PriorityInterval->text(), PrioritySettle->text(), ResumeDelay->text()};
}

void ScanGroup::Fill()
{
    for (std::size_t i = 0; i < 4; ++i) {
        stored_[i] = store_.ReadSetting(radio::kScan, Keys()[i]);
        Fields()[i]->setText(stored_[i]);
    }
}

std::optional<PageProblem> ScanGroup::Validate()
{
    const auto problem = radio::FirstInvalidScanField(Texts());
    if (!problem) return std::nullopt;
    return PageProblem{problem->message, Fields()[std::size_t(problem->field)]};
}

std::optional<PageProblem> ScanGroup::Apply(StoreWrites& writes)
{
    // Written only when edited, like the port group: nothing here touches
    // the radio's own settings or "LOCK".
    for (std::size_t i = 0; i < 4; ++i) {
        const QString text = Fields()[i]->text();
        if (text != stored_[i]) writes.append({radio::kScan, Keys()[i], text});
    }
    return std::nullopt;
}

} // namespace settings
