#include "app/win32/DialogTemplate.h"

namespace app::win32 {

DialogTemplate::DialogTemplate(std::wstring_view title, short width, short height) {
    AddWord(1);       // dlgVer
    AddWord(0xFFFF);  // signature: the extended template
    AddDword(0);      // helpID
    AddDword(0);      // exStyle
    AddDword(DS_MODALFRAME | DS_SETFONT | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    itemCountAt_ = bytes_.size();
    AddWord(0);  // the item count, counted up by Add
    AddWord(0);  // x
    AddWord(0);  // y
    AddWord(static_cast<WORD>(width));
    AddWord(static_cast<WORD>(height));
    AddWord(0);  // no menu
    AddWord(0);  // the system's dialog class
    AddText(title);
    AddWord(8);          // point size
    AddWord(FW_NORMAL);  // weight
    AddWord(0);          // italic (low byte), character set (high byte): ANSI
    AddText(L"MS Shell Dlg");
}

void DialogTemplate::AddWord(WORD value) { bytes_.push_back(value); }

void DialogTemplate::AddDword(DWORD value) {
    AddWord(static_cast<WORD>(value & 0xFFFF));
    AddWord(static_cast<WORD>(value >> 16));
}

void DialogTemplate::AddText(std::wstring_view text) {
    for (const wchar_t c : text) {
        AddWord(static_cast<WORD>(c));
    }
    AddWord(0);
}

void DialogTemplate::AlignToDword() {
    if (bytes_.size() % 2 != 0) {
        AddWord(0);
    }
}

void DialogTemplate::AddItemHeader(int id, DWORD style, DWORD exStyle, short x, short y,
                                   short width, short height) {
    AlignToDword();
    AddDword(0);  // helpID
    AddDword(exStyle);
    AddDword(style | WS_CHILD | WS_VISIBLE);
    AddWord(static_cast<WORD>(x));
    AddWord(static_cast<WORD>(y));
    AddWord(static_cast<WORD>(width));
    AddWord(static_cast<WORD>(height));
    AddDword(static_cast<DWORD>(id));
    ++bytes_[itemCountAt_];
}

void DialogTemplate::Add(WORD systemClass, int id, std::wstring_view text, DWORD style, short x,
                         short y, short width, short height, DWORD exStyle) {
    AddItemHeader(id, style, exStyle, x, y, width, height);
    AddWord(0xFFFF);
    AddWord(systemClass);
    AddText(text);
    AddWord(0);  // no creation data
}

void DialogTemplate::Add(std::wstring_view className, int id, std::wstring_view text,
                         DWORD style, short x, short y, short width, short height,
                         DWORD exStyle) {
    AddItemHeader(id, style, exStyle, x, y, width, height);
    AddText(className);
    AddText(text);
    AddWord(0);  // no creation data
}

}  // namespace app::win32
