# The JSON coding shared by every stored and exchanged value.
target_sources(OrvelCore PRIVATE
  Coding.h Coding.cpp
)
