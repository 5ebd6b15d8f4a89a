/*
 * Lets a board make its interface objects without knowing their classes. Objects given the same
 * BoardState work on the same board, and share ownership of it.
 */
#ifndef DECKLINK_FAKES_H
#define DECKLINK_FAKES_H

#include "BoardState.h"

#include <memory>

namespace DeckLinkStandIn {

// Each made with one reference for the caller.
IDeckLink* makeBoard(std::shared_ptr<BoardState> board);
IDeckLinkOutput* makeOutput(std::shared_ptr<BoardState> board);
IDeckLinkConfiguration* makeConfiguration(std::shared_ptr<BoardState> board);
IDeckLinkProfileAttributes* makeProfileAttributes(std::shared_ptr<BoardState> board);
IDeckLinkProfileManager* makeProfileManager(std::shared_ptr<BoardState> board);

} // namespace DeckLinkStandIn

#endif
