file(REMOVE_RECURSE
  "libpw_app.a"
)
