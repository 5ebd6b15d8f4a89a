#include "compiler/TailReturns.h"

#include "compiler/NodeAssembler.h"
#include "compiler/QzLangContext.h"
#include "core/Symbol.h"
#include "exec/Node.h"
#include "exec/StructuralFunctions.h"

#include <vector>

namespace Qz {

namespace {

class Folder
{
  public:
    explicit Folder(NodeAssembler& assembler)
        : m_assembler(assembler), m_context(*static_cast<QzLangContext*>(assembler.context())),
          m_if(assembler.context()->lookupName("__if"))
    {
    }

    // The value the statement ends with on every path, or null.
    Node* tail(Node* node)
    {
        if (!node) return nullptr;
        if (node->symbol == m_context.returnValueFunction) return node->arg(0);
        if (node->symbol == m_context.statementListFunction)
        {
            std::vector<Node*> statements;
            for (size_t i = 0; i < node->numArgs(); ++i)
                statements.push_back(node->arg(i));
            return sequenceTail(statements);
        }
        if (isIf(node) && node->numArgs() == 3)
        {
            Node* then = tail(node->arg(1));
            Node* otherwise = then ? tail(node->arg(2)) : nullptr;
            return otherwise ? choice(node->arg(0), then, otherwise) : nullptr;
        }
        return nullptr;
    }

  private:
    bool isIf(const Node* node) const { return node->symbol && node->symbol->name() == m_if; }

    // "if (c) return a; rest" is the choice between a and the rest's value.
    Node* sequenceTail(const std::vector<Node*>& statements)
    {
        if (statements.empty()) return nullptr;
        for (size_t i = 0; i + 1 < statements.size(); ++i)
        {
            Node* statement = statements[i];
            if (!isIf(statement) || statement->numArgs() != 2) continue;
            Node* then = tail(statement->arg(1));
            if (!then) continue;
            Node* rest = sequenceTail(std::vector<Node*>(statements.begin() + std::ptrdiff_t(i) + 1, statements.end()));
            Node* chosen = rest ? choice(statement->arg(0), then, rest) : nullptr;
            if (!chosen) return nullptr;
            std::vector<Node*> folded(statements.begin(), statements.begin() + std::ptrdiff_t(i));
            folded.push_back(chosen);
            return sequence(folded);
        }
        Node* last = tail(statements.back());
        if (!last) return nullptr;
        std::vector<Node*> folded(statements.begin(), statements.end() - 1);
        folded.push_back(last);
        return sequence(folded);
    }

    Node* choice(Node* test, Node* then, Node* otherwise)
    {
        if (then->type() != otherwise->type()) return nullptr;
        NodeList args = m_assembler.newNodeList({test, then, otherwise});
        Node* node = m_assembler.callBestFunction("?:", args);
        m_assembler.removeNodeList(args);
        return node;
    }

    Node* sequence(const std::vector<Node*>& statements)
    {
        if (statements.size() == 1) return statements[0];
        NodeList list = m_assembler.newNodeList(statements);
        Node* node = m_assembler.callBestOverloadedFunction(m_context.statementListFunction, list);
        m_assembler.removeNodeList(list);
        return node;
    }

    NodeAssembler& m_assembler;
    QzLangContext& m_context;
    Name m_if;
};

} // namespace

Node* foldTailReturns(NodeAssembler& assembler, Node* body) { return Folder(assembler).tail(body); }

} // namespace Qz
