#pragma once
// Include SOCI through this header only. Debian builds SOCI with its optional
// Boost bindings switched on, which we do not use; turning them off here keeps
// Boost out of the build (they are templates only, so nothing binary changes).
#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME
#include <soci/soci.h>
