#ifndef FOUNDATION_NSBUNDLE_H
#define FOUNDATION_NSBUNDLE_H

#include <Foundation/NSURL.h>

#include <map>
#include <string>

// A bundle folder: "<name>.app/Contents/Info.plist" holds its keys as
// <key>K</key><string>V</string> pairs; its program is
// "Contents/MacOS/<CFBundleExecutable>".
class NSBundle : public NSObject
{
  public:
    // Autoreleased; nil when the folder has no readable Info.plist.
    static NSBundle* bundleWithURL(const NSURL* url);
    // The bundle of the running program (its program lies in
    // "Contents/MacOS" of a bundle); nil when it has none.
    static NSBundle* mainBundle();

    // Autoreleased; nil when the key is missing.
    NSString* bundleIdentifier() const;
    NSString* executablePath() const;
    NSString* objectForInfoDictionaryKey(const char* key) const;

    const char* className() const override { return "NSBundle"; }

  protected:
    NSBundle() = default;

  private:
    static NSBundle* load(const std::string& folder);

    std::string m_folder;
    std::map<std::string, std::string> m_info;
};

#endif
