#pragma once
// The main window with the scanner attached, on a store of its own, and a
// decoder that turns the recorded port writes back into loaded frequencies.

#include "support/gui_fixture.h"

#include "scan/scanner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// One synthesizer load seen on the port.
struct SeenLoad {
    int shownKHz;     // with the default intermediate frequency
    bool sent2;       // the sequence of the transmit switch and the toggles
    bool operator==(const SeenLoad&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SeenLoad& l)
{
    return os << l.shownKHz << (l.sent2 ? "/sent2" : "");
}

// Splits the writes into loads: a load starts with enable raised and ends
// with enable dropped; every clock-high write carries one bit.
inline std::vector<SeenLoad> DecodeLoads(const std::vector<int>& writes, int intermediate = 37490)
{
    std::vector<SeenLoad> loads;
    bool inLoad = false;
    std::uint32_t word = 0;
    int first = 0;
    int lastClockLow = 0;
    for (int w : writes) {
        if (!inLoad) {
            if (w & 1) {
                inLoad = true;
                word = 0;
                first = w;
            }
            continue;
        }
        if (!(w & 1)) {
            inLoad = false;
            // sent2 starts with 1 and ends with 8, with D3 only on data and
            // clock-high writes; sent1 keeps D3 the same throughout.
            const bool sent2 = first == 1 && w == 8 && lastClockLow == 1;
            const int lo = static_cast<int>((word - 1258815488u) / 2u) * 5;
            loads.push_back({lo - intermediate, sent2});
            continue;
        }
        if (w & 2) word = (word << 1) | ((w & 4) ? 1u : 0u);
        else if (!(w & 4)) lastClockLow = w;
    }
    return loads;
}

inline std::vector<SeenLoad> Sent1Loads(std::initializer_list<int> kHz)
{
    std::vector<SeenLoad> v;
    for (int f : kHz) v.push_back({f, false});
    return v;
}

class ScanHarness {
public:
    // `prepare` adjusts the default store before the window loads.
    explicit ScanHarness(const std::function<void(radio::SettingsStore&)>& prepare = {})
    {
        WriteDefaults(*h.store);
        if (prepare) prepare(*h.store);
        form = &h.Build();
        scanner = scan::AttachScanner(*form);
        h.loaded = form->Form_Load();
        h.tracker->NoteActive(form);
        h.log.Clear();
    }

    // Loads seen since the last call.
    std::vector<SeenLoad> TakeLoads()
    {
        auto loads = DecodeLoads(h.log.writes);
        h.log.Clear();
        return loads;
    }

    // A user's slider movement to `position`.
    void TuneTo(int position)
    {
        form->Slider1->setValue(position);
        form->Slider1_Scroll();
        h.log.Clear();
    }

    MainWindowHarness h;
    mainwin::Form1* form = nullptr;
    scan::Scanner* scanner = nullptr;
};

// Writes channel k's receive frequency.
inline void StoreChannel(radio::SettingsStore& store, int k, const QString& rx)
{
    store.WriteSetting(radio::kChannelsRx, radio::ChannelKey(k), rx);
    store.WriteSetting(radio::kChannelsTx, radio::ChannelKey(k), rx);
}

// Names of the controls in `controls` whose enabled state is not `enabled`.
inline std::string WrongEnabled(std::initializer_list<QWidget*> controls, bool enabled)
{
    std::string wrong;
    for (QWidget* c : controls)
        if (c->isEnabled() != enabled) wrong += c->objectName().toStdString() + " ";
    return wrong;
}

} // namespace testsupport
