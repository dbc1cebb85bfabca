// Internals between the files of the in-memory form: its event queue, shared by the platform
// form and the in-memory start-up window.
#pragma once

#include "platform/types.h"

// Applies the queued events in order (those queued meanwhile wait for the next drain).
void headlessdrain();
// Queues an event for the in-memory start-up window; headlessstartupevent applies it.
void headlessqueuestartup(int32 what, int32 a, int32 b, int32 c);
void headlessstartupevent(int32 what, int32 a, int32 b, int32 c);
