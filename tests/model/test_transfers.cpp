// The preset transfers over a recording link and the recording clock: the order of the
// block requests, the send paths and pauses, the progress, and the way out of a transfer
// whose answers stop or that the operator cancels.
#include "FakeClock.h"
#include "LXoverTransferModel.h"
#include "ModelFill.h"
#include "PresetTransfers.h"
#include "RecordingLink.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Event = RecordingLink::Event;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kStoredByte = 358; // state image byte that marks a stored preset

// A 400-byte state image: every byte a function of its preset number and offset; the stored
// mark is 255 when stored is set.
Bytes stateImage(int preset, bool stored) {
    Bytes img(400);
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = uint8_t((i * 7 + size_t(preset) * 13) % 251);
    img[kStoredByte] = stored ? 255 : 0;
    return img;
}

// A stored preset's state image whose values all lie within the unit's ranges, as a download
// may send it; Input A's gain step tells the presets apart.
Bytes storedImage(int preset) {
    LXover m = fill::model();
    m.SetGain(0, preset);
    const auto img = m.BuildStateImage();
    return Bytes(img.begin(), img.end());
}

// The answer to a block request: preset, block, then the block's 40 bytes.
Bytes blockAnswer(int preset, int block, const Bytes& image) {
    Bytes p = {uint8_t(preset), uint8_t(block)};
    p.insert(p.end(), image.begin() + 40 * block, image.begin() + 40 * block + 40);
    return p;
}

QList<int> range(int from, int to) {
    QList<int> out;
    for (int n = from; n <= to; ++n)
        out << n;
    return out;
}

} // namespace

class TestTransfers : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingLink> link;
    std::unique_ptr<LXover> model;
    std::unique_ptr<LXoverTransferModel> adapter;
    std::unique_ptr<PresetTransfers> engine;

    // Marks exactly the given user presets stored in the model, as the unit's preset list
    // does at connection, and starts an upload of them.
    bool startUpload(const QList<int>& stored) {
        model->presetFlags.fill(0);
        for (int n : stored)
            model->presetFlags[size_t(n - 10)] = 1;
        return engine->StartUpload();
    }

    // Answers each upload request the way a unit holding the given presets does, until the
    // engine asks for nothing new or stopAfter presets were answered in full.
    void answerUpload(const QList<int>& stored, int stopAfter = 1000) {
        size_t seen = 0;
        int presetsAnswered = 0;
        while (seen < link->sends().size() && presetsAnswered < stopAfter) {
            const Event e = link->sends()[seen++];
            if (e.code != 0x20) continue;
            const int n = e.payload[0], s = e.payload[1];
            engine->OnUploadBlock(blockAnswer(n, s, stateImage(n, stored.contains(n))));
            if (s == 9) ++presetsAnswered;
        }
    }

    // The presets the upload asked for, in order, each by its block-0 request.
    QList<int> presetsAsked() const {
        QList<int> out;
        for (const Event& e : link->sends())
            if (e.code == 0x20 && e.payload.size() == 2 && e.payload[1] == 0) out << e.payload[0];
        return out;
    }

    // The link is handed back as the program needs it after a transfer ended early.
    void verifyUsable() {
        QCOMPARE(engine->running(), PresetTransfers::Kind::None);
        QVERIFY(!link->transfer);
        QVERIFY(link->watchdogArmed);
        bool reception = false, polling = false;
        for (const Event& e : link->events) {
            if (e.kind == Event::EnableReception) reception = true;
            if (e.kind == Event::DisableReception) reception = false;
            if (e.kind == Event::ResumePolling) polling = true;
            if (e.kind == Event::SuspendPolling) polling = false;
        }
        QVERIFY2(reception, "reception is on again");
        QVERIFY2(polling, "polling runs again");
    }

  private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        link = std::make_unique<RecordingLink>();
        model = std::make_unique<LXover>();
        adapter = std::make_unique<LXoverTransferModel>(*model);
        engine = std::make_unique<PresetTransfers>(*link, *adapter);
        engine->setManualTicks(true);
    }
    void cleanup() {
        engine.reset();
        adapter.reset();
        model.reset();
        link.reset();
        clock.reset();
    }

    // --- upload all --------------------------------------------------------------------

    void uploadAsksForThePresetsInOrder_data() {
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("marks 12 and 15") << QList<int>{12, 15} << (QList<int>{12, 15} + range(70, 79));
        QTest::newRow("no mark") << QList<int>{} << (QList<int>{69} + range(70, 79));
        QTest::newRow("first and last user preset")
            << QList<int>{10, 69} << (QList<int>{10, 69} + range(70, 79));
    }
    void uploadAsksForThePresetsInOrder() {
        QFETCH(QList<int>, marked);
        QFETCH(QList<int>, asked);
        link->unitNumber = 3;
        QSignalSpy progress(engine.get(), &PresetTransfers::progressChanged);
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(startUpload(marked));
        QVERIFY(!link->watchdogArmed);

        // The first request goes to the current unit by the locked send, 10 ms pause.
        const Event first = link->sends().front();
        QCOMPARE(first.kind, Event::SendLocked);
        QCOMPARE(int(first.deviceId), 3);
        QCOMPARE(first.pauseMs, 10);

        answerUpload(marked);
        QCOMPARE(presetsAsked(), asked);
        // Every block 0..9 of each preset, the later requests by the plain send to unit 1.
        const auto sends = link->sends();
        QCOMPARE(int(sends.size()), asked.size() * 10);
        for (size_t i = 1; i < sends.size(); ++i) {
            QCOMPARE(sends[i].kind, Event::Send);
            QCOMPARE(int(sends[i].deviceId), 1);
            QCOMPARE(int(sends[i].payload[1]), int(i % 10));
        }
        // The bar advances once after every preset but the last, and ends full.
        int advances = 0;
        for (const QList<QVariant>& p : progress)
            if (p[1].toInt() > 0) ++advances;
        QCOMPARE(advances, asked.size() - 1);
        QCOMPARE(progress.last()[1].toInt(), progress.last()[2].toInt());

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(), PresetTransfers::Outcome::Done);
        // Stored presets fill their slots; the rest keep the "0" filling.
        for (int n : marked) {
            const auto& slot = model->presetImages[size_t(n - 10)];
            QCOMPARE(int(slot[0]), n);
            const Bytes img = stateImage(n, true);
            QVERIFY(std::equal(img.begin(), img.end(), slot.begin() + 1));
        }
        if (!marked.contains(11)) QCOMPARE(int(model->presetImages[1][1]), int('0'));
    }

    void lastBlockOfAPresetAsksForTheNextOrEnds_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("next"); // 0: the upload ends
        QTest::newRow("75 then 76") << 75 << 76;
        QTest::newRow("79 ends") << 79 << 0;
        QTest::newRow("after the last marked user preset, 70") << 15 << 70;
    }
    void lastBlockOfAPresetAsksForTheNextOrEnds() {
        QFETCH(int, preset);
        QFETCH(int, next);
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(startUpload({12, 15}));
        link->clear();
        engine->OnUploadBlock(blockAnswer(preset, 9, stateImage(preset, false)));
        if (next == 0) {
            QVERIFY(link->sends().empty());
            QCOMPARE(finished.size(), 1);
            // Polling is suspended while the file is saved, and resumed after.
            QCOMPARE(link->events.front().kind, Event::SuspendPolling);
            QCOMPARE(link->events.back().kind, Event::ResumePolling);
        } else {
            QCOMPARE(int(link->sends().size()), 1);
            QCOMPARE(link->sends()[0].payload, (Bytes{uint8_t(next), 0}));
            QCOMPARE(finished.size(), 0);
        }
    }

    void uploadIsRefusedWithoutUnit() {
        link->unitNumber = -1;
        QVERIFY(!startUpload({12}));
        QVERIFY(link->events.empty());
        link->unitNumber = 0;
        QVERIFY(!startUpload({12}));
        QVERIFY(link->events.empty());
    }

    // --- the way out -------------------------------------------------------------------

    void silentUnitEndsUploadAfterThreeSeconds() {
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(startUpload({12, 15, 20}));
        answerUpload({12, 15, 20}, 2); // 12 and 15 arrive, then nothing
        clock->advance(2999);
        engine->WatchTick();
        QCOMPARE(finished.size(), 0);
        clock->advance(1);
        engine->WatchTick();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(),
                 PresetTransfers::Outcome::Stopped);
        // Of the three stored presets 12, 15 and 20, two arrived (70..79 are not counted).
        QCOMPARE(finished[0][2].toString(),
                 QStringLiteral("The unit stopped answering: 2 of 3 presets received; nothing "
                                "was saved."));
        verifyUsable();

        // A late answer neither restarts the chain nor ends in a save.
        link->clear();
        engine->OnUploadBlock(blockAnswer(20, 9, stateImage(20, true)));
        QVERIFY(link->sends().empty());
        QCOMPARE(finished.size(), 1);
    }

    void answersKeepTheUploadAlive() {
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(startUpload({12}));
        // Answers 2.5 s apart: never 3 s of silence.
        for (int s = 0; s < 4; ++s) {
            clock->advance(2500);
            engine->WatchTick();
            engine->OnUploadBlock(blockAnswer(12, s, stateImage(12, true)));
        }
        QCOMPARE(finished.size(), 0);
        QCOMPARE(engine->running(), PresetTransfers::Kind::Upload);
    }

    void cancelEndsUploadTheSameWay() {
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(startUpload({12, 15}));
        answerUpload({12, 15}, 1);
        engine->Cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(),
                 PresetTransfers::Outcome::Cancelled);
        QVERIFY(finished[0][2].toString().contains(QStringLiteral("1 of 2 presets received")));
        QVERIFY(finished[0][2].toString().endsWith(QStringLiteral("nothing was saved.")));
        verifyUsable();
    }

    void recallWhoseFirstAnswerIsLostEnds() {
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(engine->RequestRecall(17, true));
        QVERIFY(link->transfer);
        clock->advance(3000);
        engine->WatchTick();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<PresetTransfers::Kind>(), PresetTransfers::Kind::Recall);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(),
                 PresetTransfers::Outcome::Stopped);
        verifyUsable();
    }

    // --- recall ------------------------------------------------------------------------

    void recallRequestAndAnswers() {
        link->unitNumber = 2;
        const LXover source = fill::model();
        const auto image = source.BuildStateImage();
        const Bytes img(image.begin(), image.end());
        QSignalSpy opened(engine.get(), &PresetTransfers::opened);
        QSignalSpy progress(engine.get(), &PresetTransfers::progressChanged);
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        bool markWhileLoading = false;
        connect(engine.get(), &PresetTransfers::finished, this,
                [&] { markWhileLoading = link->transfer; });

        QVERIFY(engine->RequestRecall(17, true));
        QCOMPARE(link->sends().front().kind, Event::SendLocked);
        QCOMPARE(int(link->sends().front().deviceId), 2);
        QCOMPARE(link->sends().front().payload, (Bytes{17, 0}));
        QCOMPARE(link->sends().front().pauseMs, 0);
        QCOMPARE(model->presetNumber, 17);

        for (int s = 0; s <= 9; ++s)
            engine->OnRecallBlock(blockAnswer(17, s, img));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][1].toString(), QStringLiteral("Waiting...."));
        const auto sends = link->sends();
        QCOMPARE(int(sends.size()), 10);
        for (int s = 1; s <= 9; ++s) {
            QCOMPARE(int(sends[size_t(s)].deviceId), 1);
            QCOMPARE(sends[size_t(s)].payload, (Bytes{17, uint8_t(s)}));
        }
        QCOMPARE(progress.last()[1].toInt(), 11);
        QCOMPARE(progress.last()[2].toInt(), 11);
        QCOMPARE(finished.size(), 1);
        // The editor's load still sees the transfer mark; it is cleared after.
        QVERIFY(markWhileLoading);
        QVERIFY(!link->transfer);
        QCOMPARE(link->events.back().kind, Event::EnableReception);
        // The model holds the preset (a stored image without the live-only fields).
        QCOMPARE(model->GetGain(3), fill::gains[3]);
        QCOMPARE(model->GetPeq(1, 5, 4), fill::outBand(5, 4));
        QCOMPARE(model->GetLimiter(2), fill::limiter(2));
    }

    void recallOfAnEmptyCellAsksForPresetZero() {
        QVERIFY(engine->RequestRecall(17, false));
        QCOMPARE(link->sends().front().payload, (Bytes{0, 0}));
        QCOMPARE(model->presetNumber, 17);
    }

    void recallStartingAtBlockThree() {
        QSignalSpy opened(engine.get(), &PresetTransfers::opened);
        QSignalSpy progress(engine.get(), &PresetTransfers::progressChanged);
        engine->OnRecallBlock(blockAnswer(20, 3, stateImage(20, true)));
        QCOMPARE(opened.size(), 0);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress[0][1].toInt(), 1);
        QCOMPARE(progress[0][2].toInt(), 11);
        QCOMPARE(link->events.front().kind, Event::SuspendPolling);
        QCOMPARE(int(link->sends().size()), 1);
        QCOMPARE(int(link->sends()[0].deviceId), 1);
        QCOMPARE(link->sends()[0].payload, (Bytes{20, 4}));
    }

    void recallAnswerWithoutPlaceIsDropped() {
        engine->OnRecallBlock(Bytes{20, 10, 1, 2}); // block 10, short payload
        QVERIFY(link->events.empty());
        QCOMPARE(engine->running(), PresetTransfers::Kind::None);
    }

    // --- download all ------------------------------------------------------------------

    void downloadSendsTheMarkedSlots() {
        const int unit = 1;
        link->unitNumber = unit;
        const QList<int> filled = {4, 20, 59};
        model->ClearPresetImages();
        for (int k : filled) {
            auto& slot = model->presetImages[size_t(k)];
            slot[0] = uint8_t(k + 10);
            const Bytes img = storedImage(k + 10);
            std::copy(img.begin(), img.end(), slot.begin() + 1);
        }
        model->presetImages[7][1 + kStoredByte] = 0; // read without data: not sent
        model->storedCount = 17;
        QSignalSpy progress(engine.get(), &PresetTransfers::progressChanged);
        QSignalSpy opened(engine.get(), &PresetTransfers::opened);
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);

        engine->Download();

        QCOMPARE(opened[0][1].toString(), QStringLiteral("Downloading  preset now , please wait..."));
        const auto sends = link->sends();
        {
            QCOMPARE(int(sends.size()), 30);
            for (size_t i = 0; i < sends.size(); ++i) {
                const int k = filled[int(i / 10)];
                const int j = int(i % 10);
                QCOMPARE(sends[i].kind, Event::SendLocked);
                QCOMPARE(sends[i].pauseMs, 210);
                QCOMPARE(int(sends[i].code), 0x21);
                QCOMPARE(int(sends[i].deviceId), 1);
                const Bytes img = storedImage(k + 10);
                Bytes expect = {uint8_t(k + 10), uint8_t(j)};
                expect.insert(expect.end(), img.begin() + 40 * j, img.begin() + 40 * j + 40);
                QCOMPARE(sends[i].payload, expect);
            }
        }
        int advances = 0;
        for (int i = 1; i < progress.size(); ++i)
            if (progress[i][1].toInt() == progress[i - 1][1].toInt() + 1) ++advances;
        QCOMPARE(advances, 60);
        QCOMPARE(model->storedCount, 3);
        for (int k : filled)
            QCOMPARE(int(model->presetFlags[size_t(k)]), 1);
        QCOMPARE(int(model->presetFlags[7]), 0);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(), PresetTransfers::Outcome::Done);
        QCOMPARE(link->events.back().kind, Event::EnableReception);
    }

    void downloadCancelledBetweenFrames() {
        model->ClearPresetImages();
        for (int k : {0, 1, 2}) {
            const Bytes img = storedImage(k + 10);
            std::copy(img.begin(), img.end(), model->presetImages[size_t(k)].begin() + 1);
        }
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        // The operator presses Cancel while the twelfth frame's pause runs.
        link->holdQueue = true;
        engine->Download();
        while (link->sends().size() < 12 && link->releaseQueue()) {
        }
        engine->Cancel();
        while (link->releaseQueue()) {
        }
        QCOMPARE(int(link->sends().size()), 12);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(),
                 PresetTransfers::Outcome::Cancelled);
        QCOMPARE(finished[0][2].toString(),
                 QStringLiteral("The transfer was cancelled: 1 of 3 presets sent."));
        QCOMPARE(model->storedCount, 1);
        verifyUsable();
    }

    // --- single preset from file -------------------------------------------------------

    void singleFileSendsEveryParameterPaced() {
        const LXover source = fill::model();
        const Bytes image = source.BuildSingleImage();
        QSignalSpy progress(engine.get(), &PresetTransfers::progressChanged);
        QSignalSpy opened(engine.get(), &PresetTransfers::opened);
        bool markDuringSends = true;
        link->holdQueue = true;
        engine->SendSingleFile(image);
        do
            if (engine->running() != PresetTransfers::Kind::None)
                markDuringSends = markDuringSends && link->transfer;
        while (link->releaseQueue());

        QCOMPARE(opened[0][1].toString(), QStringLiteral("loading from file, please wait.."));
        // 6 mixers, 16 input bands, 2 input delays, per output 5 bands, delay, high pass,
        // low pass, limiter, polarity, then 8 volumes.
        const auto sends = link->sends();
        QCOMPARE(int(sends.size()), 6 + 16 + 2 + 6 * 10 + 8);
        int limiters = 0;
        for (const Event& e : sends) {
            if (e.code == 0x09) {
                ++limiters;
                QCOMPARE(e.kind, Event::Send);
            } else {
                QCOMPARE(e.kind, Event::SendPaced);
                QVERIFY(e.useSleep);
                QCOMPARE(e.pauseMs, 132);
            }
        }
        QCOMPARE(limiters, 6);
        // The bar: its maximum is the number of steps it advances, and it reaches it:
        // one at the start, one per mixer, input band and input delay, one per output, one
        // for the volumes.
        int top = 0;
        for (const QList<QVariant>& p : progress)
            top = std::max(top, p[1].toInt());
        QCOMPARE(progress.last()[2].toInt(), 1 + 6 + 16 + 2 + 6 + 1);
        QCOMPARE(top, progress.last()[2].toInt());
        QVERIFY(markDuringSends);
        QVERIFY(!link->transfer);
        QCOMPARE(model->GetLimiter(4), fill::limiter(4));
        QCOMPARE(model->GetPeq(0, 1, 7), fill::inBand(1, 7));
    }

    // --- store -------------------------------------------------------------------------

    void storeSendsTenBlocksWithTheirPauses() {
        LXover source = fill::model();
        *model = source;
        engine->StorePreset(25);
        QCOMPARE(link->events.front().kind, Event::DisableReception);
        QCOMPARE(link->events[1].kind, Event::SuspendPolling);
        QCOMPARE(link->events.back().kind, Event::EnableReception);
        QVERIFY(!link->storingPreset);
        const auto image = source.BuildStateImage();
        std::vector<Event> blocks;
        for (size_t i = 0; i < link->events.size(); ++i) {
            const Event& e = link->events[i];
            if (e.kind != Event::Send) continue;
            QCOMPARE(int(e.code), 0x07);
            Bytes expect = {25, uint8_t(blocks.size())};
            expect.insert(expect.end(), image.begin() + 40 * blocks.size(),
                          image.begin() + 40 * blocks.size() + 40);
            QCOMPARE(e.payload, expect);
            // Each block is followed by its pause: 152 ms, 224 ms after the last.
            QCOMPARE(link->events[i + 1].kind, Event::Wait);
            QCOMPARE(link->events[i + 1].pauseMs, blocks.size() == 9 ? 224 : 152);
            blocks.push_back(e);
        }
        QCOMPARE(int(blocks.size()), 10);
        QCOMPARE(model->presetNumber, 25);
        QCOMPARE(int(model->presetFlags[15]), 1);
    }

    void storeRefusesFactoryNumbersAndFailsWithoutUnit() {
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(!engine->StorePreset(5));
        QVERIFY(link->events.empty());
        QCOMPARE(finished.size(), 0);
        // Without a unit nothing can be stored there: no block goes out and no mark is set.
        link->unitNumber = -1;
        QVERIFY(engine->StorePreset(10)); // started, and ended at once
        QVERIFY(link->sends().empty());
        QCOMPARE(int(model->presetFlags[0]), 0);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(),
                 PresetTransfers::Outcome::LinkLost);
        QCOMPARE(finished[0][2].toString(),
                 QStringLiteral("The unit went off line after 0 of 10 blocks of U00; the unit "
                                "did not store it."));
    }

    // --- a link that closes under a transfer -------------------------------------------

    // The link stops taking frames from send number closeAt on (counted from the transfer's
    // first frame). The transfer ends at once as LinkLost with how far it got; nothing
    // after the failed frame is sent, and only what went out whole is marked stored.
    void linkClosingEndsTheTransfer_data() {
        QTest::addColumn<PresetTransfers::Kind>("kind");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("closeAt");
        QTest::addColumn<QList<int>>("storedBefore"); // user presets marked before
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("storedAfter");
        using K = PresetTransfers::Kind;
        // The download fixture holds U00, U01 and U03: thirty frames.
        QTest::newRow("download, first frame")
            << K::Download << 1 << 0 << QList<int>{}
            << "The link closed after 0 of 3 presets; the unit holds none of them."
            << QList<int>{};
        QTest::newRow("download, inside the second preset")
            << K::Download << 1 << 15 << QList<int>{}
            << "The link closed after 1 of 3 presets; the unit holds U00 only." << QList<int>{10};
        QTest::newRow("download, last frame")
            << K::Download << 1 << 29 << QList<int>{30}
            << "The link closed after 2 of 3 presets; the unit holds U00 and U01 only."
            << QList<int>{10, 11, 30};
        QTest::newRow("download, no unit")
            << K::Download << -1 << -1 << QList<int>{}
            << "The unit went off line after 0 of 3 presets; the unit holds none of them."
            << QList<int>{};
        // The file carries 92 commands.
        QTest::newRow("single file, first command")
            << K::SingleFile << 1 << 0 << QList<int>{}
            << "The link closed after 0 of 92 commands; nothing of the file reached the unit."
            << QList<int>{};
        QTest::newRow("single file, halfway")
            << K::SingleFile << 1 << 50 << QList<int>{}
            << "The link closed after 50 of 92 commands; the unit holds part of the file."
            << QList<int>{};
        QTest::newRow("store, first block")
            << K::Store << 1 << 0 << QList<int>{}
            << "The link closed after 0 of 10 blocks of U15; the unit did not store it."
            << QList<int>{};
        QTest::newRow("store, last block")
            << K::Store << 1 << 9 << QList<int>{12}
            << "The link closed after 9 of 10 blocks of U15; the unit did not store it."
            << QList<int>{12};
        QTest::newRow("store over a preset the unit holds") // it keeps the old one
            << K::Store << 1 << 3 << QList<int>{25}
            << "The link closed after 3 of 10 blocks of U15; the unit did not store it."
            << QList<int>{25};
        // The upload reads the stored presets 12, 15 and 20, ten requests each.
        QTest::newRow("upload, first request")
            << K::Upload << 1 << 0 << QList<int>{12, 15, 20}
            << "The link closed after 0 of 3 presets received; nothing was saved."
            << QList<int>{12, 15, 20};
        QTest::newRow("upload, first request of the second preset")
            << K::Upload << 1 << 10 << QList<int>{12, 15, 20}
            << "The link closed after 1 of 3 presets received; nothing was saved."
            << QList<int>{12, 15, 20};
        QTest::newRow("recall, the request")
            << K::Recall << 1 << 0 << QList<int>{}
            << "The link closed after 0 of 10 blocks of the preset received; the editor was "
               "not changed."
            << QList<int>{};
        QTest::newRow("recall, the request for block 4")
            << K::Recall << 1 << 4 << QList<int>{}
            << "The link closed after 4 of 10 blocks of the preset received; the editor was "
               "not changed."
            << QList<int>{};
    }
    void linkClosingEndsTheTransfer() {
        QFETCH(PresetTransfers::Kind, kind);
        QFETCH(int, unit);
        QFETCH(int, closeAt);
        QFETCH(QList<int>, storedBefore);
        QFETCH(QString, message);
        QFETCH(QList<int>, storedAfter);
        using K = PresetTransfers::Kind;

        if (kind == K::Store) *model = fill::model();
        if (kind == K::Download) {
            model->ClearPresetImages();
            for (int k : {0, 1, 3}) {
                const Bytes img = storedImage(k + 10);
                std::copy(img.begin(), img.end(), model->presetImages[size_t(k)].begin() + 1);
            }
        }
        model->presetFlags.fill(0);
        for (int n : storedBefore)
            model->presetFlags[size_t(n - 10)] = 1;
        model->storedCount = int(storedBefore.size());
        const auto recallBefore = model->BuildStateImage();
        link->unitNumber = unit;
        link->closeAtSend = closeAt;
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);

        switch (kind) {
        case K::Download:
            engine->Download();
            break;
        case K::SingleFile:
            engine->SendSingleFile(fill::model().BuildSingleImage());
            break;
        case K::Store:
            QVERIFY(engine->StorePreset(25));
            break;
        case K::Upload:
            QVERIFY(engine->StartUpload());
            answerUpload(storedBefore);
            break;
        case K::Recall: {
            QVERIFY(engine->RequestRecall(17, true));
            const LXover source = fill::model();
            const auto image = source.BuildStateImage();
            // The unit answers every request that went out.
            for (size_t seen = 0; seen < link->sends().size(); ++seen) {
                const Event e = link->sends()[seen];
                engine->OnRecallBlock(
                    blockAnswer(17, e.payload[1], Bytes(image.begin(), image.end())));
            }
            break;
        }
        case K::None:
            QFAIL("no transfer");
        }

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<PresetTransfers::Kind>(), kind);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(),
                 PresetTransfers::Outcome::LinkLost);
        QCOMPARE(finished[0][2].toString(), message);
        // Nothing is sent once a frame was not handed over.
        QCOMPARE(int(link->sends().size()), std::max(closeAt, 0));
        QList<int> marked;
        for (int k = 0; k < 60; ++k)
            if (model->presetFlags[size_t(k)]) marked << k + 10;
        QCOMPARE(marked, storedAfter);
        // A download counts anew the presets it sent (none of the rows sends one marked
        // before); a failed store leaves the count as it was.
        if (kind == K::Download)
            QCOMPARE(int(model->storedCount), int(storedAfter.size() - storedBefore.size()));
        if (kind == K::Store) QCOMPARE(int(model->storedCount), int(storedBefore.size()));
        if (kind == K::Recall) // no preset was loaded into the model
            QVERIFY(model->BuildStateImage() == recallBefore);
        QCOMPARE(engine->running(), K::None);
        QVERIFY(!link->transfer);
        if (kind != K::Store) verifyUsable();
    }

    void uploadEndsAtOnceWhenTheLinkClosesWhileWaiting() {
        QSignalSpy finished(engine.get(), &PresetTransfers::finished);
        QVERIFY(startUpload({12, 15}));
        answerUpload({12, 15}, 1);
        link->closed = true; // the peer closed; no send failed yet
        clock->advance(250);
        engine->WatchTick();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].value<PresetTransfers::Outcome>(),
                 PresetTransfers::Outcome::LinkLost);
        QCOMPARE(finished[0][2].toString(),
                 QStringLiteral("The link closed after 1 of 2 presets received; nothing was "
                                "saved."));
        verifyUsable();
    }
};

QTEST_GUILESS_MAIN(TestTransfers)
#include "test_transfers.moc"
