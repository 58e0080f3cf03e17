#include "attach.h"

#include "form5.h"

#include "mainwin/form1.h"

#include <QPushButton>

namespace settings {

SettingsDialogHost::SettingsDialogHost(mainwin::Form1& main, radio::PortFactoryHooks portHooks)
    : QObject(&main), main_(main), portHooks_(std::move(portHooks))
{
    connect(main.Command17, &QPushButton::clicked, this, &SettingsDialogHost::Command17_Click);
}

SettingsDialogHost::~SettingsDialogHost() = default;

void SettingsDialogHost::Command17_Click()
{
    if (!dialog_) dialog_ = std::make_unique<Form5>(main_, portHooks_);
    main_.hide();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

SettingsDialogHost* AttachSettingsDialog(mainwin::Form1& main, radio::PortFactoryHooks portHooks)
{
    return new SettingsDialogHost(main, std::move(portHooks));
}

} // namespace settings
