// A command that reaches past the session: the front-end check must fail on it.
#include "catalogue/patch_lookup.h"
#include "session/firmware_session.h"
