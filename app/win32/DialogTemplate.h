#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <windows.h>

namespace app::win32 {

/// A dialog template made in memory (DLGTEMPLATEEX with its items), so a dialog is laid out in
/// dialog units, in the shell's dialog font, and scaled with the DPI by the system, without a
/// resource script. Each item is a system control class by ordinal or a class by name.
class DialogTemplate {
public:
    // The system control classes by ordinal.
    static constexpr WORD kButton = 0x0080;
    static constexpr WORD kEdit = 0x0081;
    static constexpr WORD kStatic = 0x0082;
    static constexpr WORD kComboBox = 0x0085;

    /// A modal dialog with a caption and a system menu, in "MS Shell Dlg" 8, of `width` x
    /// `height` dialog units.
    DialogTemplate(std::wstring_view title, short width, short height);

    /// An item of a system class; WS_CHILD | WS_VISIBLE are added to `style`.
    void Add(WORD systemClass, int id, std::wstring_view text, DWORD style, short x, short y,
             short width, short height, DWORD exStyle = 0);
    /// An item of a class by name (a common control).
    void Add(std::wstring_view className, int id, std::wstring_view text, DWORD style, short x,
             short y, short width, short height, DWORD exStyle = 0);

    /// The template for DialogBoxIndirectParamW; valid while this object is unchanged.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void AddItemHeader(int id, DWORD style, DWORD exStyle, short x, short y, short width,
                       short height);
    void AddWord(WORD value);
    void AddDword(DWORD value);
    void AddText(std::wstring_view text);
    void AlignToDword();

    // WORDs, so the template is WORD-aligned as the system requires.
    std::vector<WORD> bytes_;
    std::size_t itemCountAt_ = 0;
};

}  // namespace app::win32
