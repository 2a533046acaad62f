use "cf-builder"
properties
"num-iterations" = 1000
"ridge-width" = 24.0
"ridge-height" = 0.5
end-properties
apply
use "ridge-erode"
properties
"start-x" = 80.0
"start-y" = 900.0
"end-x" = 950.0
"end-y" = 120.0
"erosion-length" = 60.0
"erosion-depth" = 4.0
"erosion-percent" = 0.004
end-properties
apply
use "rain-erode"
properties
"num-iterations" = 6
"slough" = 0.05
"slough-width" = 1.5
end-properties
apply
release
