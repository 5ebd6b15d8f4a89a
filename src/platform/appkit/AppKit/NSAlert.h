#ifndef APPKIT_NSALERT_H
#define APPKIT_NSALERT_H

#include <Foundation/NSArray.h>
#include <Foundation/NSString.h>

#include <string>
#include <vector>

using CGFloat = double;
struct NSPoint
{
    CGFloat x, y;
};
struct NSSize
{
    CGFloat width, height;
};
struct NSRect
{
    NSPoint origin;
    NSSize size;
};
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return {{x, y}, {width, height}}; }

// Something on screen with a frame.
class NSView : public NSObject
{
  public:
    NSRect frame() const { return m_frame; }

    const char* className() const override { return "NSView"; }

  protected:
    NSView() = default;
    NSRect m_frame{};
};

// One entry of a menu or pop-up.
class NSMenuItem : public NSObject
{
  public:
    // Autoreleased: the stand-in's own maker.
    static NSMenuItem* itemWithTitle(const NSString* title);

    NSString* title() const { return m_title; }
    // Retained while it is set.
    NSObject* representedObject() const { return m_representedObject; }
    void setRepresentedObject(NSObject* object);

    const char* className() const override { return "NSMenuItem"; }

  protected:
    NSMenuItem() = default;
    ~NSMenuItem() override;

  private:
    NSString* m_title = nullptr;
    NSObject* m_representedObject = nullptr;
};

// A button that shows one of a list of items; the first is selected at first.
class NSPopUpButton : public NSView
{
  public:
    static NSPopUpButton* alloc() { return new NSPopUpButton(); }
    NSPopUpButton* initWithFrame(NSRect frame, BOOL pullsDown);

    void addItemWithTitle(const NSString* title);
    NSInteger numberOfItems() const { return NSInteger(m_items.size()); }
    NSMenuItem* itemAtIndex(NSInteger index) const;
    NSMenuItem* lastItem() const { return m_items.empty() ? nil : m_items.back(); }
    // Nil when there are no items.
    NSMenuItem* selectedItem() const { return itemAtIndex(m_selected); }
    void selectItemAtIndex(NSInteger index);

    const char* className() const override { return "NSPopUpButton"; }

  protected:
    NSPopUpButton() = default;
    ~NSPopUpButton() override;

  private:
    std::vector<NSMenuItem*> m_items;
    NSInteger m_selected = 0;
};

// The window an alert shows in.
class NSWindow : public NSObject
{
  public:
    // Records that the window was brought to the front.
    void makeKeyAndOrderFront(NSObject* sender);

    const char* className() const override { return "NSWindow"; }

  private:
    friend class NSAlert;
    NSWindow() = default;
};

using NSModalResponse = NSInteger;
constexpr NSModalResponse NSAlertFirstButtonReturn = 1000;
constexpr NSModalResponse NSAlertSecondButtonReturn = 1001;
constexpr NSModalResponse NSAlertThirdButtonReturn = 1002;

// A modal alert. The stand-in answers runModal from the "alert-script" (the
// response, a pop-up selection, how long the user takes: events that arrive
// meanwhile are dispatched) and records the alert as it was when answered in
// "alerts" (StandIn/Scripting.h).
class NSAlert : public NSObject
{
  public:
    static NSAlert* alloc() { return new NSAlert(); }
    NSAlert* init() { return this; }

    void setMessageText(const NSString* text);
    void setInformativeText(const NSString* text);
    NSString* messageText() const { return m_message; }
    NSString* informativeText() const { return m_informative; }
    void addButtonWithTitle(const NSString* title);
    // Retained while it is set.
    void setAccessoryView(NSView* view);
    NSWindow* window() const { return m_window; }

    NSModalResponse runModal();

    const char* className() const override { return "NSAlert"; }

  protected:
    NSAlert();
    ~NSAlert() override;

  private:
    void record(NSModalResponse response) const;

    NSString* m_message = nullptr;
    NSString* m_informative = nullptr;
    std::vector<std::string> m_buttons;
    NSView* m_accessory = nullptr;
    NSWindow* m_window;
};

#endif
