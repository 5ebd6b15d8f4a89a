#ifndef ZOLAPP_EVENT_H
#define ZOLAPP_EVENT_H

namespace ZolApp {

// An event of the host's event graph. The graph stamps it when it is sent,
// so the stamp is writable through a const event.
struct Event
{
    // Seconds since the sending library's event clock started.
    mutable double eventTime = 0.0;
};

} // namespace ZolApp

#endif
