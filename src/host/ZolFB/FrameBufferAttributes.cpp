// The frame buffer's attribute list: ordered, one attribute a name, owned by the buffer.
#include <ZolFB/FrameBuffer.h>

namespace ZolFB {

FBAttribute* FrameBuffer::findAttribute(const std::string& name)
{
    // A linear search is enough, because addAttribute replaces an entry of the same name and the
    // first match is the one to return.
    for (FBAttribute* a : m_attributes)
        if (a->name() == name) return a;
    return nullptr;
}

const FBAttribute* FrameBuffer::findAttribute(const std::string& name) const
{
    return const_cast<FrameBuffer*>(this)->findAttribute(name);
}

bool FrameBuffer::deleteAttribute(const std::string& name)
{
    for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it)
        if ((*it)->name() == name)
        {
            // The name is not read again after this delete, so it may refer to the deleted
            // attribute's own name.
            delete *it;
            m_attributes.erase(it);
            return true;
        }
    return false;
}

void FrameBuffer::clearAttributes()
{
    for (FBAttribute* a : m_attributes) delete a;
    m_attributes.clear();
}

void FrameBuffer::addAttribute(FBAttribute* attribute)
{
    if (!attribute) return;
    // Taking the pointer by reference lets a replacement keep the old entry's place in the order.
    for (FBAttribute*& a : m_attributes)
        if (a->name() == attribute->name())
        {
            if (a != attribute) delete a;
            a = attribute;
            return;
        }
    m_attributes.push_back(attribute);
}

void FrameBuffer::copyAttributesTo(FrameBuffer* target) const
{
    appendAttributesAndPrefixTo(target, std::string());
}

void FrameBuffer::appendAttributesAndPrefixTo(FrameBuffer* target, const std::string& prefix) const
{
    // Copying onto itself with a prefix could append to the list while the loop below walks it.
    if (!target || target == this) return;
    for (const FBAttribute* a : m_attributes) target->addAttribute(a->copyWithPrefix(prefix));
}

} // namespace ZolFB
