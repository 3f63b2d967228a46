// String-table identifiers of the shell-control library (UPTShellStrings.rc).
// The block at 0xE100 is the library's own; other areas keep out of it.
#pragma once

#define IDS_PT_NEWFOLDER 0xE100
#define IDS_PT_NEWFOLDER_SUFFIX 0xE101
#define IDS_PT_FLDR 0xE102
#define IDS_PT_FLDR_SUFFIX 0xE103
#define IDS_PT_CANTCREATEFOLDER 0xE104
#define IDS_PT_OLEERROR 0xE105
#define IDS_PT_TOOMANYSTRINGS 0xE106
#define IDS_PT_KEY_SELECTALL 0xE107
#define IDS_PT_KEY_DELETE 0xE108
#define IDS_PT_KEY_COPY 0xE109
#define IDS_PT_KEY_CUT 0xE10A
#define IDS_PT_KEY_PASTE 0xE10B
#define IDS_PT_KEY_REFRESH 0xE10C
#define IDS_PT_KEY_RENAME 0xE10D
