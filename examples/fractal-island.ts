use "cf-peak-builder"
properties
"num-iterations" = 5000
"ridge-width" = 40.0
"ridge-height" = 0.02
"peak-size" = 320.0
"start-x" = 512.0
"start-y" = 512.0
end-properties
apply
use "fractal-builder"
properties
"start-x" = 262.0
"start-y" = 262.0
"end-x" = 762.0
"end-y" = 762.0
"maximum-change" = 90.0
"rate-of-change" = 0.75
end-properties
apply
apply
use "fractal-deposit"
properties
"start-x" = 330.0
"start-y" = 600.0
"end-x" = 700.0
"end-y" = 420.0
"maximum-change" = 30.0
"rate-of-change" = 0.8
"deposit-length" = 20.0
"deposit-percent" = 0.02
end-properties
apply
release
