#include "Counted.h"
#include "Fakes.h"
#include "VideoFrame.h"

#include <sstream>

namespace DeckLinkStandIn {

namespace {

class DisplayMode : public Counted<IDeckLinkDisplayMode>
{
  public:
    explicit DisplayMode(const DisplayModeScript& mode)
        : Counted("IDeckLinkDisplayMode", IID_IDeckLinkDisplayMode), m_mode(mode)
    {
    }

    BMDDisplayMode GetDisplayMode() override { return m_mode.mode; }
    long GetWidth() override { return m_mode.width; }
    long GetHeight() override { return m_mode.height; }
    HRESULT GetFrameRate(BMDTimeValue* frameDuration, BMDTimeScale* timeScale) override
    {
        if (frameDuration) *frameDuration = m_mode.frameDuration;
        if (timeScale) *timeScale = m_mode.timeScale;
        return S_OK;
    }

  private:
    const DisplayModeScript m_mode;
};

class DisplayModeIterator : public Counted<IDeckLinkDisplayModeIterator>
{
  public:
    explicit DisplayModeIterator(std::vector<DisplayModeScript> modes)
        : Counted("IDeckLinkDisplayModeIterator", IID_IDeckLinkDisplayModeIterator), m_modes(std::move(modes))
    {
    }

    HRESULT Next(IDeckLinkDisplayMode** mode) override
    {
        if (!mode) return E_INVALIDARG;
        *mode = m_next < m_modes.size() ? new DisplayMode(m_modes[m_next++]) : nullptr;
        return *mode ? S_OK : S_FALSE;
    }

  private:
    const std::vector<DisplayModeScript> m_modes;
    size_t m_next = 0;
};

std::string hex(uint32_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

class Output : public Counted<IDeckLinkOutput>
{
  public:
    explicit Output(std::shared_ptr<BoardState> board)
        : Counted("IDeckLinkOutput", IID_IDeckLinkOutput), m_board(std::move(board))
    {
    }

    HRESULT DoesSupportVideoMode(BMDVideoConnection, BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                 BMDVideoOutputConversionMode, BMDSupportedVideoModeFlags flags,
                                 BMDDisplayMode* actualMode, bool* supported) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::DoesSupportVideoMode", S_OK,
                                               "(" + hex(mode) + "," + hex(pixelFormat) + "," + std::to_string(flags) + ")");
        const auto& supports = m_board->script.supports;
        if (actualMode) *actualMode = mode;
        if (supported) *supported = result == S_OK && (!supports || supports(mode, pixelFormat, flags));
        return result;
    }

    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::GetDisplayModeIterator", S_OK);
        if (!iterator) return E_INVALIDARG;
        *iterator = result == S_OK ? new DisplayModeIterator(m_board->script.displayModes) : nullptr;
        return result;
    }

    HRESULT EnableVideoOutput(BMDDisplayMode mode, BMDVideoOutputFlags flags) override
    {
        return m_board->result("IDeckLinkOutput::EnableVideoOutput", S_OK,
                               "(" + hex(mode) + "," + std::to_string(flags) + ")");
    }

    HRESULT DisableVideoOutput() override { return m_board->result("IDeckLinkOutput::DisableVideoOutput", S_OK); }

    HRESULT RowBytesForPixelFormat(BMDPixelFormat pixelFormat, int32_t width, int32_t* rowBytes) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::RowBytesForPixelFormat", S_OK);
        const long bytes = rowBytesFor(pixelFormat, width);
        if (!rowBytes || bytes < 0) return E_INVALIDARG;
        *rowBytes = static_cast<int32_t>(bytes);
        return result;
    }

    HRESULT CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes, BMDPixelFormat pixelFormat,
                             BMDFrameFlags flags, IDeckLinkMutableVideoFrame** frame) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::CreateVideoFrame", S_OK);
        if (!frame) return E_INVALIDARG;
        *frame = nullptr;
        if (result != S_OK) return result;
        if (width <= 0 || height <= 0 || rowBytes < rowBytesFor(pixelFormat, width)) return E_INVALIDARG;
        *frame = makeVideoFrame(m_board, width, height, rowBytes, pixelFormat, flags);
        return result;
    }

  private:
    const std::shared_ptr<BoardState> m_board;
};

} // namespace

IDeckLinkOutput* makeOutput(std::shared_ptr<BoardState> board)
{
    return new Output(std::move(board));
}

} // namespace DeckLinkStandIn
