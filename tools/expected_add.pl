#!/usr/bin/perl
# expected_add.pl: the file that `trovela-cli add` must leave, worked out from the
# check.bin layout and the rules of Add alone, with none of the project's code, so that
# tools/windows-check.sh can tell when both builds go wrong in the same way.
#
#   expected_add.pl IN OUT --type bars|pedestrian|techno|np --point X,Y,Z [--point ...]
#
# Writes the expected file to OUT and prints the final index of each new point, one a
# line, as add does. With a route type the points make one route (Start, Middle..., End);
# with np each is an N.P. point of its own. Dies when IN is no well-formed check.bin or
# the insertion must be refused: the caller expects the file unchanged then.
#
# The layout: an 8-byte header (signature, int32 pointCount), 30-byte point records,
# then the links of each point in point order, 8 bytes each (int16 target, int16 type,
# float32 distance); all little-endian. Byte 28 of a record is its linkCount.
use strict;
use warnings;

my ($in, $out, @rest) = @ARGV;
die "usage: expected_add.pl IN OUT --type TYPE --point X,Y,Z...\n" unless defined $out;
my ($type, @texts);
while (@rest) {
    my $option = shift @rest;
    my $value = shift @rest;
    die "$option wants a value\n" unless defined $value;
    if ($option eq '--type') { $type = $value }
    elsif ($option eq '--point') { push @texts, $value }
    else { die "unknown option $option\n" }
}
die "no --type\n" unless defined $type;
die "no --point\n" unless @texts;

# The fields of a new record after its type (np, nen1, nen2, nen31, nen32, nen4, nen5,
# nen6), and the link type of a route step.
my %new_point = (
    bars       => { code => 2,  fields => [0, 185, 9991, 255, 255, 153, 11812, 828] },
    pedestrian => { code => 1,  fields => [0, 185, 9991, 255, 255, 153, 11812, 828] },
    techno     => { code => 4,  fields => [0, 50,   0,    0,   0,   0,   28900, 3185] },
    np         => { code => 16, fields => [0, 50,   5380, 124, 124, 85,  0,     0] },
);
my $kind = $new_point{$type} or die "unknown type $type\n";
my $route = $type ne 'np';
die "a route needs a Start and an End\n" if $route && @texts < 2;

open my $file, '<:raw', $in or die "$in: $!\n";
my $bytes = do { local $/; <$file> };
close $file;
die "shorter than the header\n" if length $bytes < 8;
my $signature = substr $bytes, 0, 4;
my $count = unpack 'l<', substr $bytes, 4, 4;
die "pointCount $count is outside 1..32767\n" if $count < 1 || $count > 32767;

# Points: { record => the 30 bytes, links => [ { target, rest => 6 bytes } ] }. Bytes
# are kept as read, so that NaN payloads and the fields Add does not touch stay exact.
my @points;
my $offset = 8;
for my $k (0 .. $count - 1) {
    die "the point table runs past the end\n" if $offset + 30 > length $bytes;
    push @points, { record => substr($bytes, $offset, 30), links => [] };
    $offset += 30;
}
for my $point (@points) {
    for (1 .. unpack 'C', substr $point->{record}, 28, 1) {
        die "the links run past the end\n" if $offset + 8 > length $bytes;
        my $link = substr $bytes, $offset, 8;
        push @{ $point->{links} }, { target => unpack('s<', $link), rest => substr($link, 2) };
        $offset += 8;
    }
}
die "bytes after the last link\n" if $offset != length $bytes;

sub float32 { unpack 'f<', pack 'f<', $_[0] }
sub x_of { unpack 'f<', substr $_[0]{record}, 0, 4 }

my @indexes;   # the new points' indexes, kept up to date as later points go in
my $previous;  # index of the route's previous point
my @previous_typed;  # its coordinates as float32 values

for my $step (0 .. $#texts) {
    my @typed = split /,/, $texts[$step], -1;
    die "--point $texts[$step]: three numbers wanted\n" unless @typed == 3;
    my @as_float = map { float32($_) } @typed;
    for (@as_float) {
        die "--point $texts[$step]: not a finite float32\n" if $_ != $_ || abs($_) == 9**9**9;
    }
    my $position = !$route ? 'np' : $step == 0 ? 'start' : $step == $#texts ? 'end' : 'middle';
    my $slots = $position eq 'np' ? 0 : $position eq 'middle' ? 2 : 1;

    # The first point whose x is above the new X, else after the last point. A NaN x
    # compares false and is passed over.
    my $j = scalar @points;
    for my $k (0 .. $#points) {
        if ($as_float[0] < x_of($points[$k])) { $j = $k; last }
    }
    my $record = pack 'f<f<f<s<s<s<s<CCs<s<s<CC', @as_float, $kind->{code},
        @{ $kind->{fields} }, $slots, $slots;
    # Placeholders: every one of them is written over by this step or the next.
    my @new_links = map { { target => 0, rest => undef } } 1 .. $slots;

    for my $point (@points, { links => \@new_links }) {
        for my $link (@{ $point->{links} }) {
            next if $link->{target} < $j;
            die "a link target would pass 32767\n" if $link->{target} == 32767;
            $link->{target}++;
        }
    }
    splice @points, $j, 0, { record => $record, links => \@new_links };
    $_ >= $j and $_++ for @indexes;
    push @indexes, $j;
    $previous++ if defined $previous && $previous >= $j;

    if ($position ne 'np' && $position ne 'start') {
        # Distance from the previous point's float32 coordinates to the typed ones, in
        # double precision, stored as float32.
        my $squares = 0;
        $squares += ($previous_typed[$_] - $typed[$_])**2 for 0 .. 2;
        my $distance = float32(sqrt $squares);
        die "the distance does not fit a float32\n" if abs($distance) == 9**9**9;
        my $rest = pack 's<f<', $kind->{code}, $distance;
        $points[$previous]{links}[0] = { target => $j, rest => $rest };
        $new_links[$position eq 'middle' ? 1 : 0] = { target => $previous, rest => $rest };
    }
    if ($position eq 'start' || $position eq 'middle') {
        $previous = $j;
        @previous_typed = @as_float;
    }
}

my $result = $signature . pack('l<', scalar @points);
$result .= $_->{record} for @points;
for my $point (@points) {
    for my $link (@{ $point->{links} }) {
        die "a placeholder link was never written over\n" unless defined $link->{rest};
        $result .= pack('s<', $link->{target}) . $link->{rest};
    }
}
open my $expected, '>:raw', $out or die "$out: $!\n";
print {$expected} $result;
close $expected or die "$out: $!\n";
print "$_\n" for @indexes;
