// Every parameter of one unit as text, in the installer's units: the settings document (JSON)
// and its readable lines ("Out1.gain_db = -9.0"), the reading of a value given for a path
// (snapped to the nearest step, or refused with the reason), the reading and checking of a
// whole or partial document, the differences between two sets of settings, and the plan of
// the changes that bring a unit to a set of settings, with the command each change sends.
//
// Paths name a parameter as the document nests it, with the tool's channel tags and 1-based
// band numbers: "bypass", "preset.name", "Out1.gain_db", "InA.eq.3.freq_hz",
// "Out3.highpass.slope", "Out1.limiter.threshold_db".
#pragma once

#include "Lcmd.h"
#include "Lxover.h"
#include "ValueRanges.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The kinds of parameter a path names.
enum class SettingKind : uint8_t {
    PresetNumber, // read only
    PresetLabel,  // read only
    PresetName,   // read only: the unit names a preset only when it stores one
    Bypass,
    DelayUnit, // "ms", or "ms/ft" when the inputs and the outputs differ
    Name,      // read only: no command renames a channel
    Source,
    Gain,
    Mute,
    Polarity,
    Delay,
    BandType,
    BandFreq,
    BandGain,
    BandQ,
    BandBypass,
    HighPassSlope,
    HighPassFreq,
    LowPassSlope,
    LowPassFreq,
    Threshold,
    Ratio,
    Attack,
    Release,
};

struct SettingPath {
    SettingKind kind;
    int channel = -1; // 0..7 (0 Input A, 1 Input B, 2..7 Output 1..6); -1 for unit-wide values
    int band = -1;    // 0-based band; -1 when the value is not a band's
};

// One value in the unit's encoding: the step (flags 0/1, codes, steps, samples, ms; the delay
// units as inputs × 3 + outputs), or the text of a name.
struct SettingValue {
    int step = 0;
    QString text;
    bool operator==(const SettingValue& o) const { return step == o.step && text == o.text; }
    bool operator!=(const SettingValue& o) const { return !(*this == o); }
};

// A set of settings, keyed by the path's place in UnitSettings::Paths() (document order). A
// file or a partial document holds only some paths.
using Settings = std::map<int, SettingValue>;

class UnitSettings {
  public:
    // What a set of settings is taken from: Live is the unit's whole current state; File is
    // what a single-preset file carries (no whole-unit bypass, delay units or mutes).
    enum class Scope { File, Live };

    // Every path, in document order.
    static const std::vector<SettingPath>& Paths();
    static QString PathText(int place);
    // The place of a path's text (channel tags and keys in any case); -1 when unknown.
    static int FindPath(const QString& text);
    // The place of a parameter by kind, channel and band; -1 when the unit has no such value.
    static int Place(SettingKind kind, int channel = -1, int band = -1);
    static bool Settable(SettingKind kind);
    // The unit's range kind a value of this kind is checked against.
    static FieldKind RangeKind(SettingKind kind);
    // The kinds that make up one equaliser band, in the order the document and the edit
    // path take them.
    static const std::array<SettingKind, 5>& BandKinds();
    // Whether a value of this kind lies within the unit's range: each side's code of the delay
    // units (inputs × 3 + outputs) on its own, every other kind its step as one value.
    static bool InRange(SettingKind kind, const SettingValue& value);
    // The number a step of a numeric kind stands for, in the document's units: a gain's or a
    // limiter threshold's dB ((step - offset) × 0.5), a frequency's Hz and a Q from the unit's
    // tables, a delay's ms.
    static double UserValue(SettingKind kind, int step);

    static Settings FromModel(const LXover& model, Scope scope);
    // One value as the model holds it.
    static SettingValue Value(const LXover& model, int place);
    // The settings a single-preset file's image carries (what PresetFiles::ReadSingleFile
    // gives): every parameter, its preset number, preset name and channel names.
    static Settings FromSingleImage(const std::vector<uint8_t>& image);

    // A value as the document and the lines write it: "-9.0", "1000.0", "4.167", "true",
    // "\"Bessel -24dB/oct\"".
    static QString ValueText(int place, const SettingValue& value);
    // "Out1.gain_db = -9.0", one line per value held, in document order.
    static QStringList Lines(const Settings& settings);
    // The settings document: only the values held, nested as the paths say, in document order.
    static QByteArray Document(const Settings& settings);

    struct Reading {
        bool ok = false;
        SettingValue value;
        QString note;  // "InA.eq.3.freq_hz: 1005 → 1000 Hz" when the value was snapped
        QString error; // "Out1.gain_db: 13 is out of range (-40 .. 12 dB)" when refused
    };
    // Reads a value given for a path: a number, true/false or a text as the document writes
    // it. A number between steps is snapped to the nearest step (with a note); a value out of
    // range or of the wrong type is refused.
    static Reading Read(int place, const QJsonValue& given);
    // A command-line word as the JSON value Read takes for this path: a number for numeric
    // paths (the word itself when it is none, so that Read refuses it), true/false for
    // switches, the word for texts.
    static QJsonValue ArgumentValue(int place, const QString& word);

    struct DocumentReading {
        bool ok = false;
        Settings settings;
        QStringList notes;
        QStringList errors; // one line per refused value, unknown path or parse error
    };
    // Documents larger than this are refused unread.
    static constexpr int kMaxDocumentBytes = 4 * 1024 * 1024;
    // Reads and checks a whole or partial settings document.
    static DocumentReading ReadDocument(const QByteArray& json);

    // "Out4.gain_db: -1.0 | -6.5" for every path both hold with different values.
    static QStringList Differences(const Settings& a, const Settings& b);

    struct Change {
        int place = -1;
        SettingValue from;
        SettingValue to;
    };
    struct Plan {
        bool ok = false;
        std::vector<Change> changes; // settable values in which the unit differs, document order
        QStringList skipped;         // read-only values that differ, with the reason
        QStringList errors;          // why the plan may not be carried out
    };
    // The changes that bring the model to the wanted settings. Refused when a crossover would
    // end with its high-pass above its low-pass (the editor refuses that too).
    static Plan PlanChanges(const LXover& model, const Settings& wanted);

    // The changes that set one band of a channel to a value: one per band kind, in the
    // order of BandKinds(); none when the channel has no such band.
    static std::vector<Change> BandChanges(int channel, int band, const PeqBand& value);

    // Stores one settable value into the model.
    static void Store(LXover& model, int place, const SettingValue& value);
    // The commands that carry one stored value to the unit, from the model after the change
    // (a band command carries the whole band, a limiter command the whole limiter); the delay
    // units send one command per side that differs from the value before (from).
    static std::vector<LCmd> Commands(const SettingValue& from, const LXover& after, int place,
                                      uint8_t unit);
    // The editor's pause after the command of this kind (gains and delays 100 ms, bands 50).
    static int PauseAfterMs(SettingKind kind);

    // The settings a file holds: a single-preset file (known by its header, checked as a load
    // checks it) or a settings document. False with the reason when the file cannot be used.
    static bool ReadFile(const QString& path, Settings& settings, QStringList& notes,
                         QString& problem);
};
