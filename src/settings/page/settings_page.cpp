#include "settings_page.h"

namespace settings {

SettingsPage::~SettingsPage() = default;

bool SettingsPage::Confirm()
{
    return true;
}

} // namespace settings
