# The floors of src/, lowest first. A folder may include and link its own folder and folders
# on lower floors only; folders that share a floor stay out of each other. Hooks carry the
# calls that must go upwards (the higher floor sets them at start-up).
set(MARAVEL_FLOORS
  "platform/vb platform/files"
  "platform/msgbox platform/ini platform/db platform/grid platform/http platform/desktop"
  "shell"
  "data/core"
  "data/accounts"
  "data/transactions"
  "engine/core qualifiers accounts/chart"
  "engine/holdings"
  "engine/rows"
  "engine/record"
  "engine/review"
  "engine/readers"
  "engine/posting"
  "download options"
  "ui/toolkit"
  "users"
  "accounts/select download/windows prices"
  "payees qualifiers/windows splits accounts/chartwin review"
  "options/windows"
  "app/about ui/main"
  "app/startup")

# Files of one folder that include each other (each by its .h or .cpp), still to be untied: one of
# the two should rest on the other. The floor test fails on any other such pair, and on a pair
# listed here that no longer includes both ways (then it leaves the list), so the list only
# shrinks.
set(MARAVEL_FILES_INCLUDING_EACH_OTHER
  "app/startup/program_hooks app/startup/startup"
  "download/ofx_parser download/ofx_tags"
  "download/windows/frmOFXComm download/windows/signon_windows"
  "payees/frmPayList payees/payee_selection"
  "payees/payee_maintenance payees/payee_units"
  "payees/payee_record payees/payee_selection"
  "platform/db/connect_string platform/db/db_error"
  "platform/db/connection platform/db/page_digests"
  "prices/price_update prices/valuation_date"
  "review/frmMVSum review/trn_summary"
  "shell/folders shell/globals"
  "splits/frmMVSplitSecActList splits/split_sell"
  "ui/main/file_window_parts ui/main/frmMVPrices"
  "ui/toolkit/font_settings ui/toolkit/frmFont"
  "ui/toolkit/frmListbox ui/toolkit/list_box"
  "users/frmEnterUserPassword users/users_windows"
)

# Files of one folder that include each other round a longer circle (a > b > c > a), each entry
# every file of the folder that reaches the others and is reached by them, still to be untied. The
# floor test fails on a circle not listed, and on an entry that is no longer such a knot (then it
# is written anew with what is left, or leaves the list), so the list only shrinks. None is left.
set(MARAVEL_FILE_CIRCLES "")

# maravel_floor_of(FOLDER VAR): the floor number of a folder under src/ ("" when unlisted).
function(maravel_floor_of folder var)
  set(_n 0)
  foreach(_floor IN LISTS MARAVEL_FLOORS)
    string(REPLACE " " ";" _folders "${_floor}")
    if(folder IN_LIST _folders)
      set(${var} ${_n} PARENT_SCOPE)
      return()
    endif()
    math(EXPR _n "${_n} + 1")
  endforeach()
  set(${var} "" PARENT_SCOPE)
endfunction()
