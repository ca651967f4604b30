#pragma once

// An editor window wired to a model and a recording link, filled and online (unit 1), as
// the pages' handler tests need it; and the checks they share.
#include "FXoverM418.h"
#include "Lxover.h"
#include "RecordingLink.h"

#include <QtTest>

#include <memory>
#include <vector>

struct PagesFixture {
    RecordingLink link;
    LXover model;
    std::unique_ptr<TfmXover418Form> editor;
    int routingPaints = 0;

    PagesFixture() {
        editor = std::make_unique<TfmXover418Form>();
        editor->setModel(&model);
        editor->setLink(&link);
        TfmXover418Form::Hooks h;
        h.paintRouting = [this] { ++routingPaints; };
        editor->setHooks(h);
        editor->setManualTicks(true);
        editor->firstFillPending = false;
        link.unitNumber = 1;
    }

    template <class T> T* control(const char* stem, int number) const {
        T* c = editor->control<T>(QLatin1String(stem), number);
        if (c == nullptr) qWarning("missing control %s%d", stem, number);
        return c;
    }
};

using Event = RecordingLink::Event;
using Bytes = std::vector<uint8_t>;

// The events of one bracketed send: suspend polling, disable reception, the command,
// resume polling, enable reception.
inline bool isBracketedSend(const std::vector<Event>& events, size_t at, Event::Kind kind) {
    if (at + 5 > events.size()) return false;
    return events[at].kind == Event::SuspendPolling &&
           events[at + 1].kind == Event::DisableReception && events[at + 2].kind == kind &&
           events[at + 3].kind == Event::ResumePolling &&
           events[at + 4].kind == Event::EnableReception;
}
