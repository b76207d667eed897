#pragma once

#include "store/Error.h"
#include "widgets/Dialogs.h"

#include <QObject>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

// Runs a handler so that no exception leaves it: a store error ends it and is shown in the one error box, as is
// anything else that goes wrong.
template <typename Handler> void guarded(Dialogs& dialogs, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const store::Error& e) {
        dialogs.error(e.message());
    } catch (const std::bad_alloc&) {
        dialogs.error(QStringLiteral("Minnet räckte inte till. Åtgärden avbröts."));
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Ett oväntat fel inträffade: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Calls `handler` with `args` when it takes them, else with none.
template <typename Handler, typename... Args> void callWithArgumentsOrNone(const Handler& handler, Args&&... args) {
    if constexpr (std::is_invocable_v<const Handler&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

// Connects `signal` of `sender` to `handler`, run guarded in the thread of `context`. The handler takes the
// signal's arguments or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, Dialogs& dialogs,
                                       Handler handler) {
    // The return type is spelled out: Qt probes the lambda with fewer arguments than the signal has, and a deduced
    // return type would have the compiler instantiate the body for each probe.
    return QObject::connect(sender, signal, context, [&dialogs, handler](auto&&... args) -> void {
        guarded(dialogs, [&] { callWithArgumentsOrNone(handler, args...); });
    });
}
