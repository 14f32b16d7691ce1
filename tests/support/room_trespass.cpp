// A source that must not build: it includes a header of a room that the
// library it is built with does not link.
#include "failure.h"
