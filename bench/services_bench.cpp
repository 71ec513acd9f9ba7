// Cost of the services' answer queue per answer, and of the URL check per address.
#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/InterstitialNetwork.h"
#include "platform/services/Services.h"
#include "platform/services/UrlOpener.h"

using namespace quorvel;

// N answers posted and delivered in one frame, each to `listeners` subscribers.
static void BM_DeliverEvents(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const int listeners = static_cast<int>(state.range(1));
    World world;
    Services& services = Services::of(world);
    InterstitialNetwork& net = services.interstitialNet();
    SceneObject* o = world.createObject("Listener");
    Component* c = o->addComponent<Component>();
    int received = 0;
    // Every listener shares one owner component and one counter, captured by reference;
    // subscribing happens before the timed loop, so its cost stays out of the figures.
    for (int i = 0; i < listeners; ++i)
        net.subscribe(NetEventKind::didCacheInterstitial, *c, [&received](const NetEvent&) { return ++received, true; });
    for (auto _ : state) {
        // Both the posting and the whole frame are timed, so the frame's fixed cost is spread over
        // the answers: one answer carries all of it, 100 answers a hundredth each.
        for (int i = 0; i < answers; ++i) net.inject({NetEventKind::didCacheInterstitial, "Default"});
        world.frame(1.0 / 60);
    }
    benchmark::DoNotOptimize(received);
    // Items are answers, not handler calls: with 100 answers and 10 listeners a frame counts 100
    // items, each covering its delivery to all ten.
    state.SetItemsProcessed(state.iterations() * answers);
}
BENCHMARK(BM_DeliverEvents)->Args({1, 1})->Args({100, 1})->Args({100, 10});

static void BM_UrlCheck(benchmark::State& state) {
    World world;
    UrlOpener& urls = Services::of(world).urls();
    // Built once outside the loop, so string construction is not timed.
    const std::string url = "https://example.org/some/page?with=query&and=more#fragment";
    for (auto _ : state) benchmark::DoNotOptimize(urls.check(url));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UrlCheck);
BENCHMARK_MAIN();
