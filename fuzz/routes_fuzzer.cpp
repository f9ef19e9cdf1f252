// Feeds arbitrary paths (as links and the command line's show command hand them over) to the route
// table: every path resolves, to a known page or to the not-found page that names it.
#include "FuzzCheck.h"
#include "app/RouteTable.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const RouteMatch match = RouteTable::resolve(path);
    fuzzCheck(!match.route.isEmpty(), "every path resolves to a route");
    fuzzCheck(match.page.isValid(), "every route has a page");
    if (match.route == QLatin1String("notFound")) {
        fuzzCheck(path.startsWith(match.param), "the not-found page names the path");
    } else {
        fuzzCheck(path.startsWith(QLatin1Char('/')), "only absolute paths reach a screen");
        // The id reaches the page as a property (the path holds it percent-encoded).
        if (!match.param.isEmpty())
            fuzzCheck(match.properties.values().contains(match.param), "the page gets the id");
    }
    return 0;
}
