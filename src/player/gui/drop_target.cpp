#include "player/gui/drop_target.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/panel.h>

#include "player/dropped.h"
#include "app/gui/wx_text.h"

namespace {

// The bytes of one format as the source gave them: a file manager's and a
// browser's URI list is read by the player's own rule, web addresses and
// all, where the toolkit's file object would keep only the files.
class RawData : public wxDataObjectSimple {
public:
    explicit RawData(const wxDataFormat& format) : wxDataObjectSimple(format) {}
    size_t GetDataSize() const override { return bytes_.size(); }
    bool GetDataHere(void* buffer) const override {
        std::memcpy(buffer, bytes_.data(), bytes_.size());
        return true;
    }
    bool SetData(size_t length, const void* buffer) override {
        bytes_.assign(static_cast<const char*>(buffer), length);
        // A trailing NUL some sources count in the length is no character.
        while (!bytes_.empty() && bytes_.back() == '\0') bytes_.pop_back();
        return true;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class WindowDropTarget : public wxDropTarget {
public:
    WindowDropTarget(wxWindow* root, std::function<void(std::vector<std::string>)> take)
        : root_(root), take_(std::move(take)) {
        auto* all = new wxDataObjectComposite;
#ifdef __WXMSW__
        files_ = new wxFileDataObject;
        all->Add(files_, true);
#else
        uris_ = new RawData(wxDataFormat("text/uri-list"));
        all->Add(uris_, true);
#endif
        text_ = new wxTextDataObject;
        all->Add(text_);
        composite_ = all;
        SetDataObject(all);
    }

    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult) override { return wxDragCopy; }

    wxDragResult OnData(wxCoord, wxCoord, wxDragResult result) override {
        if (!GetData()) return wxDragNone;
        std::vector<std::string> locations;
        const wxDataFormat format = composite_->GetReceivedFormat();
#ifdef __WXMSW__
        if (format == files_->GetFormat()) {
            for (const wxString& file : files_->GetFilenames()) {
                locations.push_back(orvane::gui::to_utf8(file));
            }
        } else {
            locations = orvane::player::dropped_text(orvane::gui::to_utf8(text_->GetText()));
        }
#else
        if (format == uris_->GetFormat()) {
            locations = orvane::player::dropped_uri_list(uris_->bytes());
        } else {
            locations = orvane::player::dropped_text(orvane::gui::to_utf8(text_->GetText()));
        }
#endif
        if (locations.empty()) return wxDragNone;
        // Taken in after the drop has been answered: a long folder scan
        // must not keep the source waiting for the end of its drag.
        root_->CallAfter([take = take_, locations] { take(locations); });
        return result == wxDragMove ? wxDragCopy : result;
    }

private:
    wxWindow* root_;
    std::function<void(std::vector<std::string>)> take_;
    wxDataObjectComposite* composite_ = nullptr;
#ifdef __WXMSW__
    wxFileDataObject* files_ = nullptr;
#else
    RawData* uris_ = nullptr;
#endif
    wxTextDataObject* text_ = nullptr;
};

}  // namespace

namespace orvane::player::gui {

void bind_drop_target(wxWindow* root, std::function<void(std::vector<std::string>)> take) {
    root->SetDropTarget(new WindowDropTarget(root, std::move(take)));
}

}  // namespace orvane::player::gui
