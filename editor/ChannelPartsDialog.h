// The dialog behind "Copy to…" and the linking of a channel: tick the other channels of the
// same kind and the parts (equaliser bands, crossovers, limiter, gain, delay, polarity, source,
// mute) that are copied to them or shared with them.
#pragma once

#include "ChannelParts.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QPushButton;

class ChannelPartsDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Purpose { Copy, Link };

    // For a copy all parts a copy offers start ticked and no channel; for a link the channels
    // and parts of the channel's present group, or the default parts when it has none.
    ChannelPartsDialog(Purpose purpose, int channel, const ChannelLinks& links,
                       QWidget* parent = nullptr);

    // The ticked channels, ascending (for a link, without the page's own channel).
    std::vector<int> Channels() const;
    ChannelParts Parts() const;

    // The box of another channel or of a part; nullptr when the dialog has none.
    QCheckBox* ChannelBox(int channel) const;
    QCheckBox* PartBox(ChannelPart part) const;
    QPushButton* OkButton() const { return ok; }

  private:
    void updateOk();

    Purpose purpose;
    int channel;
    std::vector<std::pair<int, QCheckBox*>> channelBoxes;
    std::vector<std::pair<ChannelPart, QCheckBox*>> partBoxes;
    QPushButton* ok = nullptr;
};
