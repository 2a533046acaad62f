use "cf-builder"
properties
"num-iterations" = 1200
"ridge-width" = 24.0
"ridge-height" = 0.5
end-properties
apply
release
