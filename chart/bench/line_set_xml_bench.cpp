// Writing and reading a "lineSet" of 20,000 drawn objects (trends, price
// levels and time lines, a tenth of them in nested sets) as a workspace holds
// them, beside pugixml alone on the same document: building it from plain
// records and saving it, and parsing it and walking every element and
// attribute in a plain loop. The aim is within three times the plain loops.
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/tests/fake_pane.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "core/global_options.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 20000;

struct TScene {
    TScene() : pane(1000, 600) {
        GlobalOptions().UseSnap = false;
        pane.chart = TChart::CreateFromBars('D', 2, MakeBars(2000, 40000));
        pane.view.SetRange(1, 2000);
        pane.view.Recalculate();
        set = std::make_unique<TLineSet>(pane.view);
        TLineSet* group = nullptr;
        for (int i = 0; i < kObjects; ++i) {
            TChartPoint p;
            p.Date = pane.chart->GetBar(1 + i % 1990).Date;
            p.Price = 100.25f + static_cast<float>(i % 97);
            std::unique_ptr<TLine> line;
            switch (i % 3) {
                case 0: {
                    auto t = std::make_unique<TTrend>(pane.view, p);
                    t->Point2.Date += 10;
                    t->Point2.Price += 3.5f;
                    line = std::move(t);
                    break;
                }
                case 1: {
                    auto l = std::make_unique<TPrice>(pane.view, p);
                    l->Value = 0.618f;
                    line = std::move(l);
                    break;
                }
                default: line = std::make_unique<TTime>(pane.view, p); break;
            }
            if (i % 10 == 0) {
                auto g = std::make_unique<TPriceLineSet>(pane.view);
                group = g.get();
                set->Add(std::move(g));
            }
            if (i % 10 < 2 && group) group->Add(std::move(line));
            else set->Add(std::move(line));
        }
        Save(xml, *set);
    }
    static void Save(std::string& out, const TLineSet& s) {
        pugi::xml_document doc;
        pugi::xml_node root = doc;
        s.WriteElement(root);
        std::ostringstream text;
        doc.save(text, "  ");
        out = text.str();
    }
    TFakePane pane;
    std::unique_ptr<TLineSet> set;
    std::string xml;
};

TScene& Scene() {
    static TScene* scene = new TScene;
    return *scene;
}

// The drawn objects write their elements into a document, which is saved.
void WriteObjects(benchmark::State& state) {
    TScene& s = Scene();
    std::string out;
    for (auto _ : state) {
        TScene::Save(out, *s.set);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(s.xml.size() / 1024) + " KiB");
}
BENCHMARK(WriteObjects)->Unit(benchmark::kMillisecond);

// The document parsed and read into a new top-level set.
void ReadObjects(benchmark::State& state) {
    TScene& s = Scene();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(s.xml.data(), s.xml.size());
        TLineSet set(s.pane.view);
        set.ReadElement(doc.document_element());
        benchmark::DoNotOptimize(set.Count());
    }
}
BENCHMARK(ReadObjects)->Unit(benchmark::kMillisecond);

// The same elements and attribute values built straight from plain records.
void PlainBuildAndSave(benchmark::State& state) {
    TScene& s = Scene();
    // Every element's name and attributes as text, taken once from the document.
    struct TRecord {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        int depth;
    };
    std::vector<TRecord> records;
    pugi::xml_document doc;
    doc.load_buffer(s.xml.data(), s.xml.size());
    struct TCollect : pugi::xml_tree_walker {
        std::vector<TRecord>* out;
        bool for_each(pugi::xml_node& n) override {
            TRecord r{n.name(), {}, depth()};
            for (pugi::xml_attribute a : n.attributes()) r.attributes.emplace_back(a.name(), a.value());
            out->push_back(std::move(r));
            return true;
        }
    } collect;
    collect.out = &records;
    doc.traverse(collect);
    std::string out;
    for (auto _ : state) {
        pugi::xml_document built;
        std::vector<pugi::xml_node> parents{built.append_child(s.set->ElementName())};
        for (const TRecord& r : records) {
            parents.resize(static_cast<size_t>(r.depth) + 1);
            pugi::xml_node n = parents.back().append_child(r.name.c_str());
            for (const auto& [name, value] : r.attributes) n.append_attribute(name.c_str()).set_value(value.c_str());
            parents.push_back(n);
        }
        std::ostringstream text;
        built.save(text, "  ");
        out = text.str();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PlainBuildAndSave)->Unit(benchmark::kMillisecond);

// The document parsed and every attribute of every element read as a number.
void PlainParseAndWalk(benchmark::State& state) {
    TScene& s = Scene();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(s.xml.data(), s.xml.size());
        double sum = 0;
        struct TWalk : pugi::xml_tree_walker {
            double* sum;
            bool for_each(pugi::xml_node& n) override {
                for (pugi::xml_attribute a : n.attributes()) *sum += a.as_double();
                return true;
            }
        } walk;
        walk.sum = &sum;
        doc.traverse(walk);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainParseAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace
