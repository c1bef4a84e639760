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
  "engine qualifiers accounts/chart"
  "download options"
  "ui/toolkit"
  "users"
  "accounts/select download/windows prices"
  "payees qualifiers/windows splits accounts/chartwin review ui/main"
  "options/windows"
  "app/about"
  "app/startup")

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
