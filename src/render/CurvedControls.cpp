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
    Offset_a2.y -= 0.005f;
    if (Offset_a2.y < 0) Offset_a2.y = 1;
    Offset_l2.y += 0.02f;
    if (Offset_l2.y > 1) Offset_l2.y = 0;
    ShaderControls();
}

Material* CurvedControls::entry(std::size_t i) {
    if (Mats[i].asset && Mats[i].asset->shared) return Mats[i].asset->shared.get();
    if (!reportedEmpty_) {
        reportedEmpty_ = true;
        componentError(*this, "ShaderControls", "Mats[", i, "] is empty; skipped");
    }
    return nullptr;
}

void CurvedControls::ShaderControls() {
    const bool bendsPass = (direcao && Offset_cp.x > -2) || (!direcao && Offset_cp.x < 2);
    for (std::size_t i = 0; i < Mats.size(); ++i) {
        Material* m = entry(i);
        if (!m) continue;
        if (bendsPass) {
            m->setVector(kCp, widened(Offset_cp));
            m->setVector(kA1, widened(Offset_a1));
            m->setVector(kL1, widened(Offset_l1));
        }
        m->setVector(kA2, widened(Offset_a2));
        m->setVector(kL2, widened(Offset_l2));
    }
}

void CurvedControls::CurvedStart() {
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
    for (std::size_t i = 0; i < Mats.size(); ++i) {
        Material* m = entry(i);
        if (!m) continue;
        m->setVector(kCp, widened(Offset_cp));
        m->setVector(kA1, widened(Offset_a1));
        m->setVector(kL1, widened(Offset_l1));
    }
    shaderZero = true;
}

Routine CurvedControls::MudarDirecao() {
    mudandoDeDirecao = true;
    co_await seconds(15);
    if (Random::range(0, 100) < 50) direcao = !direcao;
    mudandoDeDirecao = false;
}

}  // namespace quorvel
