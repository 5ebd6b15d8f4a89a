#include "PackageDescription.h"

#include "SafePaths.h"

#include <yaml.h>

#include <iostream>
#include <memory>

namespace Xq {

namespace {

using Package = PackageManager::Package;

// Where the reader is: which section a key belongs to, and whether the next
// scalar is a key or the value of the last key.
struct ReaderState
{
    QString lastKey;
    bool valueExpected = false;
    bool inModes = false;
    bool inFiles = false;
    bool inFolders = false;
};

QStringList splitAtBlanks(const QString& value) { return value.split(' ', Qt::KeepEmptyParts); }

void setModeField(PackageManager::Mode& mode, const QString& key, const QString& value)
{
    if (key == "file") mode.file = value;
    else if (key == "menu") mode.menu = value;
    else if (key == "shortcut") mode.shortcut = value;
    else if (key == "event") mode.event = value;
    else if (key == "load") mode.load = value;
    else if (key == "icon") mode.icon = value;
    else if (key == "requires") mode.requires = splitAtBlanks(value);
}

void setTopLevelField(Package& package, const QString& key, const QString& value)
{
    if (key == "package") package.name = value;
    else if (key == "url") package.url = value;
    else if (key == "icon") package.icon = value;
    else if (key == "description") package.description = value;
    else if (key == "author") package.author = value;
    else if (key == "organization") package.organization = value;
    else if (key == "contact") package.contact = value;
    else if (key == "version") package.version = value;
    else if (key == "requires") package.requires = value;
    else if (key == "xq") package.xqVersion = value;
    else if (key == "openxq") package.openxqVersion = value;
    else if (key == "imageio") package.imageio = splitAtBlanks(value);
    else if (key == "movieio") package.movieio = splitAtBlanks(value);
    else if (key == "hidden") package.hidden = value == "true";
    else if (key == "system") package.system = value == "true";
    else if (key == "optional") package.optional = value == "true";
}

void applyValue(Package& package, const ReaderState& state, const QString& value)
{
    const QString& key = state.lastKey;
    if (state.inModes)
    {
        if (!package.modes.isEmpty()) setModeField(package.modes.last(), key, value);
    }
    else if (state.inFiles)
    {
        if (package.auxFiles.isEmpty()) return;
        if (key == "file") package.auxFiles.last().file = value;
        else if (key == "location") package.auxFiles.last().location = value;
    }
    else if (state.inFolders)
    {
        if (package.auxFolders.isEmpty()) return;
        if (key == "folder") package.auxFolders.last().folder = value;
        else if (key == "location") package.auxFolders.last().location = value;
    }
    else
        setTopLevelField(package, key, value);
}

void takeScalar(Package& package, ReaderState& state, const QString& scalar)
{
    if (state.valueExpected)
    {
        applyValue(package, state, scalar);
        state.valueExpected = false;
        return;
    }
    state.lastKey = scalar;
    if (scalar == "modes") state.inModes = true;
    else if (scalar == "files") state.inFiles = true;
    else if (scalar == "folders") state.inFolders = true;
    else state.valueExpected = true;
}

void startMapping(Package& package, const ReaderState& state)
{
    if (state.inModes) package.modes.append(PackageManager::Mode());
    else if (state.inFiles) package.auxFiles.append(PackageManager::AuxFile());
    else if (state.inFolders) package.auxFolders.append(PackageManager::AuxFolder());
}

// The text as the YAML library decodes it: UTF-16 after its byte-order mark,
// UTF-8 otherwise.
QString decodedAsYaml(const QByteArray& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    const bool littleEndian = text.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool bigEndian = text.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (!littleEndian && !bigEndian) return QString::fromUtf8(text);
    QString decoded(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < decoded.size(); ++i)
        decoded[i] = QChar(littleEndian ? bytes[2 * i] | bytes[2 * i + 1] << 8 : bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return decoded;
}

bool isYamlLineBreak(QChar c)
{
    return c == '\n' || c == '\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// The YAML library takes every line that begins with '%' for a directive
// and handles all directives of a document at once, comparing each with
// those before it. Lines inside quoted text are counted too: the count is
// never too low.
int directiveLines(const QByteArray& text)
{
    const QString decoded = decodedAsYaml(text);
    int count = 0;
    bool lineStart = true;
    for (const QChar c : decoded)
    {
        if (c == QChar(0xFEFF)) continue; // a byte-order mark
        if (lineStart && c == '%') ++count;
        lineStart = isYamlLineBreak(c);
    }
    return count;
}

struct ParserDeleter
{
    void operator()(yaml_parser_t* parser) const
    {
        yaml_parser_delete(parser);
        delete parser;
    }
};

} // namespace

void refuseDescription(const QString& zipFile, const std::string& problem)
{
    std::cerr << "ERROR: the PACKAGE description of " << printableName(zipFile) << " " << problem
              << " and is not read" << std::endl;
}

DescriptionRead readPackageDescription(const QByteArray& text, Package& package)
{
    if (directiveLines(text) > maxDescriptionDirectives)
    {
        refuseDescription(package.zipFile,
                          "has more than " + std::to_string(maxDescriptionDirectives) + " directives");
        return DescriptionRead::Refused;
    }
    std::unique_ptr<yaml_parser_t, ParserDeleter> parser(new yaml_parser_t);
    if (!yaml_parser_initialize(parser.get()))
    {
        delete parser.release();
        std::cerr << "ERROR: Could not initialize the YAML parser object" << std::endl;
        return DescriptionRead::NoParser;
    }
    yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(text.constData()),
                                 size_t(text.size()));
    // The YAML library's work per event grows with the depth of open flow
    // collections, and it reads at most a line ahead of its events (1024
    // characters at most): stopping at the first event too deep bounds it.
    Package described = package;
    ReaderState state;
    int depth = 0;
    for (bool streamEnded = false; !streamEnded;)
    {
        yaml_event_t event;
        if (!yaml_parser_parse(parser.get(), &event))
        {
            std::cerr << "ERROR: YAML parser failed on PACKAGE file in " << printableName(package.zipFile)
                      << std::endl;
            break;
        }
        switch (event.type)
        {
        case YAML_SCALAR_EVENT:
            takeScalar(described, state,
                       QString::fromUtf8(reinterpret_cast<const char*>(event.data.scalar.value),
                                         qsizetype(event.data.scalar.length)));
            break;
        case YAML_MAPPING_START_EVENT:
        case YAML_SEQUENCE_START_EVENT:
            if (++depth > maxDescriptionDepth)
            {
                yaml_event_delete(&event);
                refuseDescription(package.zipFile,
                                  "nests deeper than " + std::to_string(maxDescriptionDepth) + " levels");
                return DescriptionRead::Refused;
            }
            if (event.type == YAML_MAPPING_START_EVENT) startMapping(described, state);
            break;
        case YAML_MAPPING_END_EVENT:
            --depth;
            break;
        case YAML_SEQUENCE_END_EVENT:
            --depth;
            state.inModes = state.inFiles = state.inFolders = false;
            break;
        case YAML_STREAM_END_EVENT:
            streamEnded = true;
            break;
        default:
            break;
        }
        yaml_event_delete(&event);
    }
    package = std::move(described);
    return DescriptionRead::Read;
}

} // namespace Xq
