/*
 * Owns the settings dialog, collecting pages until the first Config click creates it, then handing
 * later pages straight to it.
 */
#include "attach.h"

#include "form5.h"

#include "mainwin/form1.h"

#include <QPushButton>
#include <utility>

namespace settings {

SettingsDialogHost::SettingsDialogHost(mainwin::Form1& main) : QObject(&main), main_(main)
{
    connect(main.Command17, &QPushButton::clicked, this, &SettingsDialogHost::Command17_Click);
}

SettingsDialogHost::~SettingsDialogHost() = default;

void SettingsDialogHost::Add(std::unique_ptr<SettingsPage> page)
{
    if (dialog_) dialog_->AddPage(std::move(page));
    else pages_.push_back(std::move(page));
}

void SettingsDialogHost::Command17_Click()
{
    // std::exchange hands over the collected pages and leaves pages_ empty, so later clicks reuse
    // the same dialog.
    if (!dialog_) dialog_ = std::make_unique<Form5>(main_, std::exchange(pages_, {}));
    // The main window stays hidden until the dialog sends the user back.
    main_.hide();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

SettingsDialogHost* AttachSettingsDialog(mainwin::Form1& main)
{
    return new SettingsDialogHost(main);
}

} // namespace settings
