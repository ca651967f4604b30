// Filter text of room-measurement programs, in and out of one channel's equaliser: the
// "Filter Settings file" of Room EQ Wizard and Equalizer APO's filter lines are read, planned
// onto the channel's bands (8 for an input, 5 for an output) with every value snapped to the
// unit's steps, reported filter by filter with the largest difference in dB between the
// text's response and the snapped one, and applied only when the plan allows it. A channel's
// bands are written back in Room EQ Wizard's layout, its crossovers as comment lines.
//
// Use: ReadFile(path) -> Parse(text) -> Plan(parsed, model, channel, options) -> show
// plan.Report() -> when plan.ok, hand plan.bands to the edit path (UnitEdits), which stores
// them in the model and sends them. This is text in and out of the model only; the differences in
// dB between the text's response and the planned bands' are response maths, which
// FilterTextResponse::Measure (response/) adds to a plan before it is shown.
#pragma once

#include "Lxover.h"
#include "TextFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One filter line as the text gives it.
struct TextFilter {
    int line = 0;               // 1-based line number in the text
    int number = 0;             // the filter's own number ("Filter 3:"), 0 when the line has none
    bool enabled = true;        // ON / OFF
    QString type;               // as written, spaces collapsed: "PK", "LSC", "LS 6dB", "None", ...
    bool readable = true;       // false: a filter line with a word that is not understood
    QString problem;            // why it could not be read
    std::optional<double> freq; // Hz ("Fc 100", "Fc 100 Hz", "Fc 0.1 kHz")
    std::optional<double> gain; // dB ("Gain -3", "Gain -3 dB")
    std::optional<double> q;    // from "Q" or converted from "BW Oct"
    QStringList channels;       // Equalizer APO "Channel:" in force; empty: every channel
};

struct FilterTextFile {
    std::vector<TextFilter> filters;
    std::optional<double> preampDb; // "Preamp: -6.8 dB"
};

// What becomes of one filter line.
struct FilterFate {
    enum class Kind {
        Imported, // goes to a band, every value on or snapped to the unit's steps
        Clamped,  // goes to a band with a value brought into range (partial import only)
        Skipped,  // "None", a disabled filter the unit has no type for, or another channel's
        Refused,  // cannot be imported: unsupported, unreadable, out of range or no band left
    };
    Kind kind = Kind::Skipped;
    TextFilter filter;
    int band = -1;           // 0-based band it goes to, -1 when it goes nowhere
    PeqBand value;           // what the unit gets
    double differenceDb = 0; // largest |text response - snapped response| over the grid
    int responseType = -1;   // band type of the text's response in the channel's difference,
                             // -1 when the filter adds none (disabled, unsupported, refused)
    QStringList notes;       // what was changed or why it was refused
};

struct FilterPlan {
    bool ok = false;                // may be applied
    int bandCount = 0;              // 8 for an input, 5 for an output
    QString channelWords;           // "Input A", "Output 3"
    std::vector<FilterFate> fates;  // one per filter line, in text order
    std::vector<PeqBand> bands;     // the channel's bands after the import
    std::vector<int> flattened;     // bands left without a filter: set to 0 dB
    std::optional<double> preampDb; // reported, not applied
    double largestDifferenceDb = 0; // over the sum of all bands against the text's filters
    bool measured = false;          // the differences above were computed (the report gives
                                    // them only then)
    QStringList fileChannels;       // channels the text's "Channel:" lines name
    QString fileChannel;            // the text's channel whose filters were taken, if it names any
    bool needsFileChannel = false;  // refused: the text has filters for several channels and
                                    // none of them (or one it does not name) was chosen
    QString refusal;                // why the plan may not be applied (empty when ok)

    // The report shown before anything is applied, one line per filter, then the summary.
    QStringList Report() const;
};

class FilterText {
  public:
    struct Options {
        // Import what fits: the first filters up to the band count, unsupported and unreadable
        // lines skipped, values out of range clamped to the unit's range.
        bool allowPartial = false;
        // The channel of a text with Equalizer APO "Channel:" sections whose filters are
        // taken ("L"); empty when the text has one section only.
        QString fileChannel;
    };

    // The Q of the unit's shelves, whose slope is fixed: a shelf keeps its band's Q index,
    // and a text's shelf with another Q is noted as ignored.
    static constexpr double ShelfQ = 0.7071;

    // Filter text is small: a larger file is not filter text and is refused unread.
    static constexpr qint64 MaxFileBytes = 1 << 20;
    // Reads a filter text file whole, in any of the encodings TextFile reads; a file larger
    // than MaxFileBytes is refused. The tool and the editor read through this one routine.
    static TextFile::Read ReadFile(const QString& path);

    // Reads the text's filter lines, "Channel:" lines and preamp line; every other line is
    // passed over. Lines end in CR LF, LF or CR.
    static FilterTextFile Parse(const QString& text);

    // Plans the filters onto the channel's current bands, in text order. Peaking filters keep
    // their Q (snapped to the Q table); shelves keep the band's Q index, because the unit's
    // shelves have a fixed slope. A filter written OFF takes its band like any other, with its
    // settings, and leaves it bypassed; "None" takes no band. A text with filters for several
    // "Channel:" sections is refused until options.fileChannel names one of them.
    static FilterPlan Plan(const FilterTextFile& file, const std::vector<PeqBand>& current,
                           const QString& channelWords, const Options& options);
    static FilterPlan Plan(const FilterTextFile& file, const LXover& model, int channel,
                           const Options& options);

    // One channel's bands in Room EQ Wizard's layout; an output's crossovers as comment lines.
    static QString Export(const LXover& model, int channel);

    // The channel's bands (8 for an input, 5 for an output); empty for another channel.
    static std::vector<PeqBand> ChannelBands(const LXover& model, int channel);
    static QString ChannelWords(int channel);
};
