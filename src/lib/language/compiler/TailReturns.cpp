/*
 * Folds the trailing returns of a function body into one value, working down from the body's root.
 * One method examines a single statement; it passes a statement list to a second, which recurses
 * over the statements that follow an early return. New choice and list nodes are then built
 * through the assembler around the existing ones. A null result means that piece has no single
 * value to fold to.
 */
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
            // Both branches must yield a value; the else branch is not folded once the then branch
            // has failed.
            Node* then = tail(node->arg(1));
            Node* otherwise = then ? tail(node->arg(2)) : nullptr;
            return otherwise ? choice(node->arg(0), then, otherwise) : nullptr;
        }
        return nullptr;
    }

  private:
    bool isIf(const Node* node) const { return node->symbol && node->symbol->name() == m_if; }

    // "if (c) return a; rest" is the choice between a and the rest's value.
    Node* sequenceTail(const std::vector<Node*>& statements, size_t from = 0)
    {
        if (from >= statements.size()) return nullptr;
        for (size_t i = from; i + 1 < statements.size(); ++i)
        {
            Node* statement = statements[i];
            // Without an else, control can fall through to the next statement. An if whose then
            // branch yields no value stays an ordinary statement, and the scan goes on.
            if (!isIf(statement) || statement->numArgs() != 2) continue;
            Node* then = tail(statement->arg(1));
            if (!then) continue;
            // For "if (c) return a; x; return b;" the rest is x followed by b, giving c ? a : (x,
            // b). If the rest or the choice fails, the whole list is given up.
            Node* rest = sequenceTail(statements, i + 1);
            Node* chosen = rest ? choice(statement->arg(0), then, rest) : nullptr;
            if (!chosen) return nullptr;
            return sequence(statements, from, i, chosen);
        }
        Node* last = tail(statements.back());
        return last ? sequence(statements, from, statements.size() - 1, last) : nullptr;
    }

    // The counter is shared by the whole body and also counts choices refused for differing types;
    // the 33rd is refused.
    Node* choice(Node* test, Node* then, Node* otherwise)
    {
        // Each choice nests the rest one level deeper: a long chain is left as it is.
        if (++m_choices > maximumChoices || then->type() != otherwise->type()) return nullptr;
        NodeList args = m_assembler.newNodeList({test, then, otherwise});
        Node* node = m_assembler.callBestFunction("?:", args);
        m_assembler.removeNodeList(args);
        return node;
    }

    // The statements from `from` up to `end`, followed by the last one.
    Node* sequence(const std::vector<Node*>& statements, size_t from, size_t end, Node* last)
    {
        // Nothing precedes the value, so it needs no list around it.
        if (from == end) return last;
        NodeAssembler::NodeVector nodes(statements.begin() + std::ptrdiff_t(from),
                                        statements.begin() + std::ptrdiff_t(end));
        nodes.push_back(last);
        NodeList list = m_assembler.newNodeList(nodes);
        Node* node = m_assembler.callBestOverloadedFunction(m_context.statementListFunction, list);
        m_assembler.removeNodeList(list);
        return node;
    }

    static constexpr int maximumChoices = 32;

    NodeAssembler& m_assembler;
    QzLangContext& m_context;
    Name m_if;
    int m_choices = 0;
};

} // namespace

Node* foldTailReturns(NodeAssembler& assembler, Node* body) { return Folder(assembler).tail(body); }

} // namespace Qz
