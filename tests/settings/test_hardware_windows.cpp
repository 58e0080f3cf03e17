// The GPIO and FTDI backends as the windows see them: a device lost while
// the program runs, and the settings dialog's device list and switch.

#include "support/hardware_fakes.h"

#include "settings/dialog_harness.h"
#include "settings/port_group.h"

#include "ports/fallback_port.h"
#include "ports/port_factory.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace testsupport;
using fakes::FakeFtdi;
using fakes::FakeGpio;
using fakes::FtdiState;
using fakes::GpioState;

namespace {

TEST(HardwareWindows, DeviceLostMidLoadIsToldOnceAndTheWindowGoesOnWithTheSimulator)
{
    auto gpio = std::make_shared<GpioState>();
    MainWindowHarness h;
    WriteDefaults(*h.store);
    h.store->WriteSetting("Port", "Device", "gpio:/dev/gpiochip0");
    h.store->WriteSetting(radio::kChannelsRx, radio::ChannelKey(1), "145500");
    auto& f = h.Start();
    radio::PortFactoryHooks hooks;
    hooks.simulator.stations = QStringLiteral("47100 on");
    hooks.hardware.gpioLibrary = [gpio] { return std::make_unique<FakeGpio>(gpio); };
    hooks.hardware.deviceLost = [&f](const QString& m) { f.ReportDeviceLost(m); };
    radio::PortChoice choice = radio::OpenPort("gpio:/dev/gpiochip0", QString(), hooks);
    ASSERT_TRUE(choice.problems.isEmpty());
    f.Io().ReplacePort(std::move(choice.port));
    f.sent1(10);
    ASSERT_FALSE(gpio->sets.empty());
    EXPECT_EQ(f.PortLabel->text(), "Порт: gpio:/dev/gpiochip0");

    gpio->failSetAt = int(gpio->sets.size()) + 30;   // pulled out half-way through the next load
    f.sent1(20);   // 47100 kHz
    EXPECT_TRUE(h.toolkit.shown.empty());   // not inside the handler
    DialogHarness::Settle();
    ASSERT_EQ(h.toolkit.shown.size(), 1u);
    EXPECT_EQ(h.toolkit.shown[0].title, "Ошибка");
    EXPECT_TRUE(h.toolkit.shown[0].text.contains("Устройство gpio:/dev/gpiochip0 перестало отвечать"))
        << h.toolkit.shown[0].text.toStdString();
    EXPECT_EQ(f.PortLabel->text(), "Порт: sim (вместо gpio:/dev/gpiochip0) · приёмник на 47100 kHz");

    // The virtual receiver hears its station where the window stands.
    f.Timer6_Timer();
    EXPECT_EQ(f.Label10->text(), "BUSY");
    f.sent1(30);
    DialogHarness::Settle();
    EXPECT_EQ(h.toolkit.shown.size(), 1u);
    // Nothing stored was touched: the device is tried again at the next start.
    EXPECT_EQ(h.Read("Port", "Device"), "gpio:/dev/gpiochip0");
    EXPECT_EQ(h.Read(radio::kChannelsRx, radio::ChannelKey(1)), "145500");
}

TEST(HardwareWindows, SettingsDialogOffersTheChipsFound)
{
    DialogHarness t;
    t.hooks.hardware.listGpioChips = [] {
        return std::vector<radio::GpioChipInfo>{{"/dev/gpiochip0", "gpiochip0", "pinctrl-bcm2711", 58, 0},
                                                {"/dev/gpiochip2", "gpiochip2", "", 0, EACCES}};
    };
    t.hooks.hardware.listFtdiDevices = [] {
        return std::vector<radio::FtdiDeviceInfo>{{0x0403, 0x6001, 1, 4, "FTDI", "FT232R USB UART", "A5XK3RJT", false},
                                                  {0x0403, 0x6014, 1, 5, "", "", "", true}};
    };
    t.Start();
    t.Open();
    QStringList items;
    for (int i = 0; i < t.Port->Device->count(); ++i)
        items << t.Port->Device->itemText(i) + " = " + t.Port->Device->itemData(i).toString();
    EXPECT_EQ(items, (QStringList{
                         "auto = auto",
                         "sim = sim",
                         "gpio:/dev/gpiochip0 (pinctrl-bcm2711, 58 линий) = gpio:/dev/gpiochip0",
                         "gpio:/dev/gpiochip2 (нет доступа) = gpio:/dev/gpiochip2",
                         "ftdi:s:A5XK3RJT (FT232R USB UART) = ftdi:s:A5XK3RJT",
                         "ftdi:i:0403:6014:0 (нет доступа) = ftdi:i:0403:6014:0",
                     }))
        << items.join('\n').toStdString();
}

TEST(HardwareWindows, LinesInUseAreGivenUpBeforeTheSameChipIsOpenedUnderAnotherName)
{
    auto gpio = std::make_shared<GpioState>();
    DialogHarness t;
    t.hooks.hardware.gpioLibrary = [gpio] { return std::make_unique<FakeGpio>(gpio); };
    t.hooks.hardware.listGpioChips = [] {
        return std::vector<radio::GpioChipInfo>{{"/dev/gpiochip0", "gpiochip0", "pinctrl-bcm2711", 58, 0}};
    };
    t.h.store->WriteSetting("Port", "Device", "gpio:/dev/gpiochip0");
    auto& f = t.Start();
    f.Io().ReplacePort(radio::OpenPortStrict("gpio:/dev/gpiochip0", QString(), t.hooks).port);
    ASSERT_TRUE(gpio->held);

    t.Open();
    t.Port->Device->addItem("gpio:pinctrl-bcm2711", "gpio:pinctrl-bcm2711");
    t.Port->Device->setCurrentIndex(t.Port->Device->count() - 1);
    t.Save();
    EXPECT_TRUE(t.h.toolkit.shown.empty()) << t.h.toolkit.shown[0].text.toStdString();
    EXPECT_EQ(f.Io().Port().Describe(), "gpio:pinctrl-bcm2711");
    EXPECT_EQ(gpio->openedChip, "pinctrl-bcm2711");
    EXPECT_EQ(gpio->closes, 1);
    EXPECT_EQ(t.h.Read("Port", "Device"), "gpio:pinctrl-bcm2711");
    // The new lines were loaded with the window's frequency.
    EXPECT_FALSE(gpio->sets.empty());
}

} // namespace

namespace {

TEST(HardwareWindows, DeviceMissingAtStartIsTriedAgainWhenSavedOnceMore)
{
    auto gpio = std::make_shared<GpioState>();
    gpio->openErr = ENOENT;
    DialogHarness t;
    t.realSimulator = true;
    t.hooks.hardware.gpioLibrary = [gpio] { return std::make_unique<FakeGpio>(gpio); };
    t.h.store->WriteSetting("Port", "Device", "gpio:/dev/gpiochip0");
    auto& f = t.Start();
    radio::PortChoice start = radio::OpenPort("gpio:/dev/gpiochip0", QString(), t.hooks);
    ASSERT_EQ(start.problems.size(), 1);
    f.Io().ReplacePort(std::move(start.port));
    f.RefreshPortLine();
    EXPECT_TRUE(f.PortLabel->text().startsWith("Порт: sim (вместо gpio:/dev/gpiochip0)")) << f.PortLabel->text().toStdString();

    // Still missing: said again, and the program stays on the simulator.
    t.Open();
    EXPECT_EQ(t.Port->Device->currentData().toString(), "gpio:/dev/gpiochip0");
    t.Save();
    ASSERT_EQ(t.h.toolkit.shown.size(), 1u);
    EXPECT_TRUE(t.h.toolkit.shown[0].text.contains("gpiodetect")) << t.h.toolkit.shown[0].text.toStdString();
    EXPECT_EQ(radio::StandsInFor(f.Io().Port()), "gpio:/dev/gpiochip0");

    // Plugged in now: the same choice takes it.
    gpio->openErr = 0;
    t.h.toolkit.shown.clear();
    t.Open();
    t.Save();
    EXPECT_TRUE(t.h.toolkit.shown.empty());
    EXPECT_EQ(f.Io().Port().Describe(), "gpio:/dev/gpiochip0");
    EXPECT_EQ(f.PortLabel->text(), "Порт: gpio:/dev/gpiochip0");
    EXPECT_FALSE(gpio->sets.empty());
}

} // namespace
