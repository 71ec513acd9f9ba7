/*
 * Moves two of the five offsets on each frame and then copies offsets straight into the materials'
 * own vector storage. That storage is reached through pointers looked up by name and cached in
 * slots_, which is rebuilt when the list of materials changes. CurvedStart only alters the
 * members, so its bend reaches the materials at the next ShaderControls call, while BattleShader
 * also writes them itself. MudarDirecao changes only the direction flag, which ShaderControls
 * reads when it decides whether the static offsets are written.
 */
#include "render/CurvedControls.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(CurvedControls)

namespace {
constexpr const char* kCp = "_QOffset_cp";
constexpr const char* kA1 = "_QOffset_a1";
constexpr const char* kL1 = "_QOffset_l1";
constexpr const char* kA2 = "_QOffset_a2";
constexpr const char* kL2 = "_QOffset_l2";

// The material slots are four wide; z and w are written as 0 each time.
Vec4 widened(Vec2 v) { return {v.x, v.y, 0, 0}; }
}  // namespace

void CurvedControls::describe(TypeBuilder<CurvedControls>& t) {
    t.field("Mats", &CurvedControls::Mats)
        .field("shaderZero", &CurvedControls::shaderZero)
        .state("Offset_cp", [](const CurvedControls& c) { return FieldCodec<Vec2>::write(c.Offset_cp); })
        .state("Offset_a1", [](const CurvedControls& c) { return FieldCodec<Vec2>::write(c.Offset_a1); })
        .state("Offset_l1", [](const CurvedControls& c) { return FieldCodec<Vec2>::write(c.Offset_l1); })
        .state("Offset_a2", [](const CurvedControls& c) { return FieldCodec<Vec2>::write(c.Offset_a2); })
        .state("Offset_l2", [](const CurvedControls& c) { return FieldCodec<Vec2>::write(c.Offset_l2); })
        .state("direcao", [](const CurvedControls& c) { return Json(c.direcao); })
        .state("mudandoDeDirecao", [](const CurvedControls& c) { return Json(c.mudandoDeDirecao); });
    t.op("CurvedStart", &CurvedControls::CurvedStart)
        .op("BattleShader", &CurvedControls::BattleShader)
        .op("MudarDirecao", &CurvedControls::MudarDirecao);
    t.check([](const CurvedControls& c, CheckContext& ctx) {
        for (std::size_t i = 0; i < c.Mats.size(); ++i)
            if (!c.Mats[i].asset) ctx.error("CurvedControls.Mats[" + std::to_string(i) + "] is empty");
    });
}

void CurvedControls::onStart() {
    mudandoDeDirecao = false;
    direcao = true;
}

void CurvedControls::onFrame() {
    // From 0 the first step gives -0.005 and wraps straight to 1; after that a full pass down
    // takes about 200 frames. Offset_l2 climbs from 0 past 1 in about 50.
    Offset_a2.y -= 0.005f;
    if (Offset_a2.y < 0) Offset_a2.y = 1;
    Offset_l2.y += 0.02f;
    if (Offset_l2.y > 1) Offset_l2.y = 0;
    ShaderControls();
}

Material* CurvedControls::entry(std::size_t i) {
    if (Mats[i].asset && Mats[i].asset->shared) return Mats[i].asset->shared.get();
    // One flag serves the whole list, so after the first empty entry the others are skipped
    // silently.
    if (!reportedEmpty_) {
        reportedEmpty_ = true;
        componentError(*this, "ShaderControls", "Mats[", i, "] is empty; skipped");
    }
    return nullptr;
}

const std::vector<CurvedControls::Slots>& CurvedControls::slots() {
    // The cache holds while the size and each material pointer match. An empty entry compares as
    // null against the null left in its slot, so it does not force a rebuild every frame.
    bool same = slots_.size() == Mats.size();
    for (std::size_t i = 0; same && i < Mats.size(); ++i)
        same = slots_[i].material == (Mats[i].asset ? Mats[i].asset->shared.get() : nullptr);
    if (same) return slots_;
    // Entries without a material keep these null slots, which callers must test before writing.
    // The pointers stored below are reused across frames, so they must stay valid for as long as
    // the same material is in the list.
    slots_.assign(Mats.size(), {});
    for (std::size_t i = 0; i < Mats.size(); ++i)
        if (Material* m = entry(i))
            slots_[i] = {m, m->vectorSlot(kCp), m->vectorSlot(kA1), m->vectorSlot(kL1), m->vectorSlot(kA2),
                         m->vectorSlot(kL2)};
    return slots_;
}

void CurvedControls::ShaderControls() {
    // With Offset_cp.x at 0 either direction passes. At -2 or below the static offsets pass only
    // with direcao false, at 2 or above only with it true; the scrolling pair is written
    // regardless.
    const bool bendsPass = (direcao && Offset_cp.x > -2) || (!direcao && Offset_cp.x < 2);
    for (const Slots& s : slots()) {
        if (!s.material) continue;  // an empty entry, reported once
        if (bendsPass) {
            *s.cp = widened(Offset_cp);
            *s.a1 = widened(Offset_a1);
            *s.l1 = widened(Offset_l1);
        }
        *s.a2 = widened(Offset_a2);
        *s.l2 = widened(Offset_l2);
    }
}

void CurvedControls::CurvedStart() {
    // A nonzero y means the bend is already in, so repeated calls do not add up. BattleShader sets
    // it back to 0, which lets the next call bend again.
    if (Offset_cp.y != 0) return;
    shaderZero = true;
    // All three from the value before the change: -1 each.
    const float bent = Offset_cp.y - 1;
    Offset_a1.y = bent;
    Offset_cp.y = bent;
    Offset_l1.y = bent;
}

void CurvedControls::BattleShader() {
    Offset_l1 = {0, 0};
    Offset_cp = {0, 0};
    Offset_a1 = {0, 0};
    // Written here without the direction test of ShaderControls, so the flat state does not wait
    // for the next frame.
    for (const Slots& s : slots()) {
        if (!s.material) continue;
        *s.cp = widened(Offset_cp);
        *s.a1 = widened(Offset_a1);
        *s.l1 = widened(Offset_l1);
    }
    shaderZero = true;
}

Routine CurvedControls::MudarDirecao() {
    // True for the whole wait and cleared whether or not the draw flips direcao, so it tells of a
    // pending draw, not of an actual change.
    mudandoDeDirecao = true;
    co_await seconds(15);
    if (Random::range(0, 100) < 50) direcao = !direcao;
    mudandoDeDirecao = false;
}

}  // namespace quorvel
