// Loading a module from its archive beside compiling the same declarations
// from source text. Each iteration makes a fresh language context, as a
// process starting up does, and the empty context is measured alone too.
// The module holds 2,000 global variables, each set by a top-level
// statement (a module of functions waits for function declarations in the
// compiler); the source declares the same globals in the global module.
#include <LanguageFixture.h>

#include "compiler/NodeAssembler.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <set>
#include <sstream>
#include <string>

using namespace QzTest;

namespace {

constexpr int globals = 2000;

std::string sourceText()
{
    std::ostringstream text;
    for (int i = 0; i < globals; ++i) text << "int g" << i << " = " << i << " * 2;\n";
    return text.str();
}

Node* intConstant(NodeAssembler& a, QzLangContext* context, int32_t value)
{
    auto* node = static_cast<DataNode*>(a.constant(context->intType));
    node->data = Value::holding(value);
    return node;
}

// Module m with the same globals, set by its initialisation function.
std::string archiveBytes()
{
    auto* context = new QzLangContext("bench", "bench");
    auto* process = new Process(context);
    const char* source = "/bench/m.qz";
    context->setArchiving(true);
    context->setAnnotate(true);
    std::string bytes;
    {
        const Context::ReadingSource reading(context, source);
        NodeAssembler a(context, process, nullptr);
        a.pushModuleScope(context->internName("m"));
        a.newStackFrame();
        NodeAssembler::NodeList statements = a.emptyNodeList();
        for (int i = 0; i < globals; ++i)
        {
            context->currentSourceRecord().line = uint16_t(i + 1);
            const std::string name = "g" + std::to_string(i);
            GlobalVariable* g = a.declareGlobalVariable(context->intType, context->internName(name));
            Node* value = a.binaryOperator("*", intConstant(a, context, i), intConstant(a, context, 2));
            statements.vector->push_back(a.assignmentOperator("=", a.referenceVariable(g), value));
        }
        a.endStackFrame(statements);
        a.removeNodeList(statements);
        a.popScope();
        context->setArchiving(false);
        Archive::Writer writer(process, context);
        std::vector<const Symbol*> symbols;
        writer.collectSymbolsFromFile(context->internName(source), symbols);
        std::set<std::string> names;
        writer.collectNames(symbols, names);
        writer.add(symbols);
        writer.add(names);
        bytes = writer.write();
    }
    delete process;
    delete context;
    return bytes;
}

void BM_EmptyContext(benchmark::State& state)
{
    ensureMachine();
    for (auto _ : state)
    {
        auto* context = new QzLangContext("bench", "bench");
        delete context;
    }
}
BENCHMARK(BM_EmptyContext)->Unit(benchmark::kMillisecond);

void BM_CompileSource(benchmark::State& state)
{
    ensureMachine();
    const std::string text = sourceText();
    for (auto _ : state)
    {
        auto* context = new QzLangContext("bench", "bench");
        auto* process = new Process(context);
        context->evalText(text.c_str(), "m.qz", process, {});
        delete process;
        delete context;
    }
}
BENCHMARK(BM_CompileSource)->Unit(benchmark::kMillisecond);

void BM_ReadArchive(benchmark::State& state)
{
    ensureMachine();
    const std::string bytes = archiveBytes();
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state)
    {
        auto* context = new QzLangContext("bench", "bench");
        auto* process = new Process(context);
        {
            Archive::Reader reader(process, context);
            reader.read(bytes.data(), bytes.size());
        }
        delete process;
        delete context;
    }
}
BENCHMARK(BM_ReadArchive)->Unit(benchmark::kMillisecond);

} // namespace
