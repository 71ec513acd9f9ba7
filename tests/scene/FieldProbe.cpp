/*
 * Publishes FieldProbe's members under the keys scene files use, and ties count, list and flag
 * together in a data check.
 */
#include "scene/FieldProbe.h"

namespace quorvel::test {

void FieldProbe::describe(TypeBuilder<FieldProbe>& t) {
    t.field("count", &FieldProbe::count);
    t.field("speed", &FieldProbe::speed);
    t.field("label", &FieldProbe::label);
    t.field("flag", &FieldProbe::flag);
    t.field("offset", &FieldProbe::offset);
    t.field("list", &FieldProbe::list);
    t.field("mood", &FieldProbe::mood);
    t.field("target", &FieldProbe::target);
    t.field("peer", &FieldProbe::peer);
    t.field("any", &FieldProbe::any);
    t.field("spawn", &FieldProbe::spawn);
    t.check([](const FieldProbe& p, CheckContext& ctx) {
        if (p.count < 0) ctx.error("count must be >= 0, is " + std::to_string(p.count));
        // A negative count compares as 0. The defaults, count 7 with a one-entry list, pass
        // because flag is false.
        if (p.list.size() != static_cast<std::size_t>(std::max(p.count, 0)) && p.flag)
            ctx.error("list must hold count entries when flag is set");
    });
}

QUORVEL_REGISTER_COMPONENT(FieldProbe)

}  // namespace quorvel::test
