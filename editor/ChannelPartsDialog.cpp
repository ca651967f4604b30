/*
 * Builds and reads the dialog used both to copy a channel's settings to other channels and to link
 * it with them. The constructor makes one check box for each other channel of the same kind and
 * one for each part the purpose allows, ticks them from the present links or the copy defaults,
 * and ties every box to updateOk. Channels and Parts read the ticks back; ChannelBox and PartBox
 * let callers reach single boxes.
 */
#include "ChannelPartsDialog.h"

#include "UnitWords.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// A part's caption and whether only outputs have that part; inputs get no box for such a part.
struct PartCaption {
    ChannelPart part;
    const char* caption;
    bool outputsOnly;
};
// The parts in the order their boxes are shown, one box per entry that survives the filters below.
constexpr std::array<PartCaption, 8> kPartCaptions = {{
    {ChannelPart::Equaliser, "Equaliser bands", false},
    {ChannelPart::Crossovers, "Crossovers", true},
    {ChannelPart::Limiter, "Limiter", true},
    {ChannelPart::Gain, "Gain", false},
    {ChannelPart::Delay, "Delay", false},
    {ChannelPart::Polarity, "Polarity", true},
    {ChannelPart::Source, "Source", true},
    {ChannelPart::Mute, "Mute", true},
}};

} // namespace

ChannelPartsDialog::ChannelPartsDialog(Purpose purpose, int channel, const ChannelLinks& links,
                                       QWidget* parent)
    : QDialog(parent), purpose(purpose), channel(channel) {
    const bool copy = purpose == Purpose::Copy;
    const QString words = UnitWords::ChannelWords(channel);
    setObjectName(copy ? QStringLiteral("dlgCopyChannel") : QStringLiteral("dlgLinkChannel"));
    setWindowTitle(copy ? QStringLiteral("Copy %1 to…").arg(words)
                        : QStringLiteral("Link %1 with…").arg(words));
    setAccessibleName(windowTitle());

    // Without a group, a link starts from the default parts; a copy ignores the group entirely.
    const ChannelLinks::Group* group = links.GroupOf(channel);
    const bool output = channel >= LXover::kInputs;
    const ChannelParts ticked = copy    ? ChannelPartWords::CopyParts()
                                : group ? group->parts
                                        : ChannelPartWords::DefaultLinkParts();
    const std::vector<int> linked = links.LinkedWith(channel);

    auto* layout = new QVBoxLayout(this);
    auto* channelsBox =
        new QGroupBox(copy ? QStringLiteral("Copy to") : QStringLiteral("Link with"), this);
    auto* channelsLayout = new QVBoxLayout(channelsBox);
    // Only channels of the same kind are offered: inputs 0..kInputs-1 for an input,
    // kInputs..kChannels-1 for an output. The own channel is skipped, so ChannelBox(channel) gives
    // nullptr.
    for (int c = output ? LXover::kInputs : 0; c < (output ? LXover::kChannels : LXover::kInputs);
         ++c) {
        if (c == channel) continue;
        auto* box = new QCheckBox(UnitWords::ChannelWords(c), channelsBox);
        box->setObjectName(QStringLiteral("cbChannel%1").arg(c));
        box->setAccessibleName(channelsBox->title() + QLatin1Char(' ') +
                               UnitWords::ChannelWords(c));
        // A copy starts with no channel ticked; a link ticks the channels it is already linked
        // with.
        box->setChecked(!copy && std::find(linked.begin(), linked.end(), c) != linked.end());
        channelsLayout->addWidget(box);
        channelBoxes.emplace_back(c, box);
        // The connection is made after setChecked, so the start ticks do not call updateOk before
        // the Ok button exists.
        connect(box, &QCheckBox::toggled, this, [this] { updateOk(); });
    }
    layout->addWidget(channelsBox);

    auto* partsBox = new QGroupBox(
        copy ? QStringLiteral("Parts to copy") : QStringLiteral("Parts to share"), this);
    auto* partsLayout = new QVBoxLayout(partsBox);
    for (const PartCaption& p : kPartCaptions) {
        if (p.outputsOnly && !output) continue;
        // A copy offers only the parts CopyParts holds, even on an output.
        if (copy && !ChannelPartWords::CopyParts().testFlag(p.part)) continue;
        auto* box = new QCheckBox(QString::fromLatin1(p.caption), partsBox);
        // The object name takes the first of the part's words, e.g. "cbPart" plus that word.
        box->setObjectName(QStringLiteral("cbPart") + ChannelPartWords::Words(p.part).value(0));
        box->setAccessibleName(partsBox->title() + QLatin1Char(' ') +
                               QString::fromLatin1(p.caption));
        box->setChecked(ticked.testFlag(p.part));
        partsLayout->addWidget(box);
        partBoxes.emplace_back(p.part, box);
        connect(box, &QCheckBox::toggled, this, [this] { updateOk(); });
    }
    layout->addWidget(partsBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(copy ? QStringLiteral("Copy") : QStringLiteral("Link"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Sets the Ok button from the start ticks, once every box and the button exist.
    updateOk();
}

// Ascending, because channelBoxes was filled in ascending channel order.
std::vector<int> ChannelPartsDialog::Channels() const {
    std::vector<int> out;
    for (const auto& [c, box] : channelBoxes)
        if (box->isChecked()) out.push_back(c);
    return out;
}

ChannelParts ChannelPartsDialog::Parts() const {
    ChannelParts parts;
    for (const auto& [part, box] : partBoxes)
        if (box->isChecked()) parts |= part;
    return parts;
}

QCheckBox* ChannelPartsDialog::ChannelBox(int c) const {
    for (const auto& [ch, box] : channelBoxes)
        if (ch == c) return box;
    return nullptr;
}

QCheckBox* ChannelPartsDialog::PartBox(ChannelPart part) const {
    for (const auto& [p, box] : partBoxes)
        if (p == part) return box;
    return nullptr;
}

// A copy needs a channel and a part; a link needs a part once it has a channel (no channel
// ticked ends the link).
void ChannelPartsDialog::updateOk() {
    const bool anyChannel = !Channels().empty();
    const bool anyPart = Parts() != ChannelParts();
    // A link may be accepted with no channel ticked even without parts, which ends the link; with
    // a channel it needs a part. For example, a link with Output 4 ticked and no part leaves Ok
    // disabled.
    ok->setEnabled(purpose == Purpose::Copy ? anyChannel && anyPart : !anyChannel || anyPart);
}
