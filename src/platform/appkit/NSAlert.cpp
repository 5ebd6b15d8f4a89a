/*
 * Plays alerts from a script instead of showing them. Running an alert takes the next line of
 * `alert-script`, lets the scripted time pass while events are dispatched, applies the scripted
 * popup choice, then writes the alert's contents and response to the `alerts` log. Menu items,
 * popup buttons and alerts hold references to the objects they are given and release them when
 * destroyed.
 */
#include "AppKit/NSAlert.h"

#include "AppKit/NSApplication.h"
#include "Foundation/NSURL.h"
#include "StandIn/Scripting.h"

#include <sstream>

namespace {

void replace(NSString*& slot, const NSString* text)
{
    // The copy is made before the old string goes, so passing the slot's own string works. Null
    // leaves the slot empty.
    NSString* copy = text ? NSString::alloc()->initWithUTF8String(text->UTF8String()) : nullptr;
    if (slot) slot->release();
    slot = copy;
}

const char* textOf(const NSString* text) { return text ? text->UTF8String() : ""; }

struct ScriptedAnswer
{
    NSModalResponse response = NSAlertFirstButtonReturn;
    NSInteger popup = -1;
    double seconds = 0.0;
};

// The next answer of the script; the first button at once when the script has run out.
ScriptedAnswer nextAnswer()
{
    // Counts the answers used by the whole process, not by one alert. The script is read again on
    // each call, so lines appended later are still found.
    static std::size_t next = 0;
    const std::vector<std::string> script = StandIn::readLines("alert-script");
    ScriptedAnswer answer;
    if (next >= script.size()) return answer;
    std::istringstream fields(script[next++]);
    // The response number must come first, then the optional fields in either order: "1001 popup=2
    // after=0.5" gives response 1001, popup index 2 and half a second of waiting. If the line
    // starts with something else, the read fails, the response becomes 0 and the remaining fields
    // are not looked at.
    fields >> answer.response;
    for (std::string field; fields >> field;)
    {
        if (field.rfind("popup=", 0) == 0) answer.popup = std::stol(field.substr(6));
        if (field.rfind("after=", 0) == 0) answer.seconds = std::stod(field.substr(6));
    }
    return answer;
}

} // namespace

NSMenuItem* NSMenuItem::itemWithTitle(const NSString* title)
{
    NSMenuItem* item = new NSMenuItem();
    replace(item->m_title, title);
    item->autorelease();
    return item;
}

NSMenuItem::~NSMenuItem()
{
    if (m_title) m_title->release();
    if (m_representedObject) m_representedObject->release();
}

void NSMenuItem::setRepresentedObject(NSObject* object)
{
    // Retaining before releasing keeps an object alive when it is set again and this item holds
    // its last reference.
    if (object) object->retain();
    if (m_representedObject) m_representedObject->release();
    m_representedObject = object;
}

NSPopUpButton* NSPopUpButton::initWithFrame(NSRect frame, BOOL)
{
    m_frame = frame;
    return this;
}

NSPopUpButton::~NSPopUpButton()
{
    for (NSMenuItem* item : m_items) item->release();
}

void NSPopUpButton::addItemWithTitle(const NSString* title)
{
    // The new item is autoreleased, so the list takes a reference of its own, given back in the
    // destructor.
    m_items.push_back(static_cast<NSMenuItem*>(NSMenuItem::itemWithTitle(title)->retain()));
}

NSMenuItem* NSPopUpButton::itemAtIndex(NSInteger index) const
{
    return index >= 0 && index < numberOfItems() ? m_items[std::size_t(index)] : nil;
}

void NSPopUpButton::selectItemAtIndex(NSInteger index)
{
    // An index out of range leaves the selection as it was. runModal relies on this, passing -1
    // when the script names no popup item.
    if (index >= 0 && index < numberOfItems()) m_selected = index;
}

void NSWindow::makeKeyAndOrderFront(NSObject*) { StandIn::appendLine("alerts", "brought to front"); }

NSAlert::NSAlert() : m_window(new NSWindow()) {}

NSAlert::~NSAlert()
{
    if (m_message) m_message->release();
    if (m_informative) m_informative->release();
    if (m_accessory) m_accessory->release();
    m_window->release();
}

void NSAlert::setMessageText(const NSString* text) { replace(m_message, text); }

void NSAlert::setInformativeText(const NSString* text) { replace(m_informative, text); }

void NSAlert::addButtonWithTitle(const NSString* title) { m_buttons.push_back(textOf(title)); }

void NSAlert::setAccessoryView(NSView* view)
{
    if (view) view->retain();
    if (m_accessory) m_accessory->release();
    m_accessory = view;
}

NSModalResponse NSAlert::runModal()
{
    // Taken before any event is dispatched, so an alert run from an event handler gets the
    // following script line, not this one.
    const ScriptedAnswer answer = nextAnswer();
    // The modal loop: events that arrive while the user looks are dispatched.
    const double end = StandIn::now() + answer.seconds;
    NSApplication* application = NSApplication::sharedApplication();
    while (StandIn::now() < end)
    {
        // The wait is limited to the time that is left, worked out anew after each event, so a
        // stream of events does not push the end back. With no delay in the script the loop body
        // is not entered.
        NSDate* limit = NSDate::dateWithTimeIntervalSinceNow(end - StandIn::now());
        if (NSEvent* event = application->nextEventMatchingMask(NSEventMaskAny, limit, NSDefaultRunLoopMode, YES))
            application->sendEvent(event);
    }
    // Done before returning, so the caller can read the selection as if the user had made it. With
    // no accessory, or one of another kind, the cast gives null.
    if (auto* popup = dynamic_cast<NSPopUpButton*>(m_accessory)) popup->selectItemAtIndex(answer.popup);
    record(answer.response);
    return answer.response;
}

void NSAlert::record(NSModalResponse response) const
{
    StandIn::appendLine("alerts", std::string("alert: ") + textOf(m_message));
    StandIn::appendLine("alerts", std::string("informative: ") + textOf(m_informative));
    for (const std::string& button : m_buttons) StandIn::appendLine("alerts", "button: " + button);
    if (const auto* popup = dynamic_cast<const NSPopUpButton*>(m_accessory))
    {
        for (NSInteger i = 0; i < popup->numberOfItems(); ++i)
        {
            const NSMenuItem* item = popup->itemAtIndex(i);
            // Only a represented URL is written out. For any other object, or none, the text after
            // the bar stays empty.
            const auto* url = dynamic_cast<const NSURL*>(item->representedObject());
            StandIn::appendLine("alerts", std::string("item: ") + textOf(item->title()) + " | " +
                                              (url ? url->absoluteString()->UTF8String() : ""));
        }
    }
    StandIn::appendLine("alerts", "response: " + std::to_string(response));
}
